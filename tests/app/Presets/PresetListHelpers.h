// Reading and clicking the preset browser's lists in tests.
#pragma once

#include "Presets/PresetItemRole.h"

#include <QListWidget>
#include <QtTest>

#include <string>
#include <vector>

namespace Brenic {
namespace PresetListTest {

using Ids = std::vector<std::string>;

inline std::string IdOf(const QListWidgetItem* item)
{
    return item->data(PresetItemIdRole).toString().toStdString();
}

// The ids of the list's rows, all of them or only those shown.
inline Ids IdsOf(const QListWidget* list, bool visibleOnly = false)
{
    Ids ids;
    for (int row = 0; row < list->count(); ++row)
        if (!visibleOnly || !list->item(row)->isHidden())
            ids.push_back(IdOf(list->item(row)));
    return ids;
}

// The first row whose data under the role is the value; null when none is.
inline QListWidgetItem* RowWith(QListWidget* list, int role, const QString& value)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(role).toString() == value)
            return list->item(row);
    return nullptr;
}

inline void Click(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace PresetListTest
} // namespace Brenic

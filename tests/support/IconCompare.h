// Comparing two icons as a widget sees them: their emptiness, sizes, and the pixels of every mode and
// state at several sizes, asked for as pixmaps and drawn by a painter. (Written to a stream, an icon
// Qt read from a file also holds the file's name; that is not compared.)
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>

namespace Brenic {
namespace Test {

// Qt's own icon of files, read as Qt reads them: its pixmap engine, given the files one by one.
// Made by the test from Qt's engine so that the program's icon reading cannot stand in for it.
template <class QtEngine>
QIcon QtsOwnIcon(std::initializer_list<QString> files)
{
    QIcon icon(new QtEngine);
    for (const QString& file : files)
        icon.addFile(file);
    return icon;
}

// The differences between two icons ("pixmap 24 Disabled Off, ..."); empty when none.
inline std::string IconDifferences(const QIcon& ours, const QIcon& theirs, std::initializer_list<int> sizes)
{
    QStringList differences;
    if (ours.isNull() != theirs.isNull())
        differences << "null";
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    const char* const modeNames[] = {"Normal", "Disabled", "Active", "Selected"};
    for (int m = 0; m < 4; ++m) {
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QString where = QString(" %1 %2").arg(modeNames[m], state == QIcon::On ? "On" : "Off");
            if (ours.availableSizes(modes[m], state) != theirs.availableSizes(modes[m], state))
                differences << "sizes" + where;
            for (int size : sizes) {
                const QSize asked(size, size);
                if (ours.actualSize(asked, modes[m], state) != theirs.actualSize(asked, modes[m], state))
                    differences << QString("actual size %1").arg(size) + where;
                const QImage a = ours.pixmap(asked, modes[m], state).toImage();
                const QImage b = theirs.pixmap(asked, modes[m], state).toImage();
                if (a != b || a.devicePixelRatio() != b.devicePixelRatio())
                    differences << QString("pixmap %1").arg(size) + where;
                QImage paintedA(size + 3, size, QImage::Format_ARGB32_Premultiplied);
                QImage paintedB(paintedA.size(), paintedA.format());
                paintedA.fill(Qt::transparent);
                paintedB.fill(Qt::transparent);
                {
                    QPainter painter(&paintedA);
                    ours.paint(&painter, paintedA.rect(), Qt::AlignCenter, modes[m], state);
                }
                {
                    QPainter painter(&paintedB);
                    theirs.paint(&painter, paintedB.rect(), Qt::AlignCenter, modes[m], state);
                }
                if (paintedA != paintedB)
                    differences << QString("painted %1").arg(size) + where;
            }
        }
    }
    return differences.join(", ").toStdString();
}

} // namespace Test
} // namespace Brenic

/*
 * Puts a length check in front of QSpinBox's own validation, reading the limit anew for each
 * check.
 */
#include "AdvancedSpinBox.h"

#include <QVariant>

namespace Brenic {
namespace Gui {

AdvancedSpinBox::AdvancedSpinBox(QWidget* parent) : QSpinBox(parent) {}

int AdvancedSpinBox::MaxLength() const
{
    bool ok = false;
    const int length = property("maxLenght").toInt(&ok);
    return ok ? length : 0;
}

QValidator::State AdvancedSpinBox::validate(QString& input, int& pos) const
{
    const int limit = MaxLength();
    if (limit > 0) {
        QString number = input;
        if (!prefix().isEmpty() && number.startsWith(prefix()))
            number.remove(0, prefix().size());
        if (!suffix().isEmpty() && number.endsWith(suffix()))
            number.chop(suffix().size());
        // With a limit of 3 and the suffix " ms", "120 ms" leaves "120" and goes on to QSpinBox,
        // while "1200 ms" leaves four characters and is refused.
        if (number.trimmed().size() > limit)
            return QValidator::Invalid;
    }
    return QSpinBox::validate(input, pos);
}

} // namespace Gui
} // namespace Brenic

// A number box whose typed text can be limited in length: the dynamic property "maxLenght" (an int,
// the spelling the forms use) caps the characters of the number itself, prefix and suffix aside.
// Without the property, or with a value of 0 or less, it behaves as a QSpinBox.
#pragma once

#include <QSpinBox>

namespace Brenic {
namespace Gui {

class AdvancedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit AdvancedSpinBox(QWidget* parent = nullptr);

    // The property's current value (0 when unset).
    int MaxLength() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace Gui
} // namespace Brenic

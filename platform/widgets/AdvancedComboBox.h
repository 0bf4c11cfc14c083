// A combo box whose popup can be wider than the box itself, so that long entries are readable.
#pragma once

#include <QComboBox>

namespace Brenic {
namespace Gui {

class AdvancedComboBox : public QComboBox {
    Q_OBJECT
    // When true the popup is at least as wide as the widest entry.
    Q_PROPERTY(bool widePopupEnabled READ IsWidePopupEnabled WRITE SetWidePopupEnabled)

public:
    explicit AdvancedComboBox(QWidget* parent = nullptr);

    bool IsWidePopupEnabled() const { return m_widePopup; }
    void SetWidePopupEnabled(bool enabled) { m_widePopup = enabled; }
    // The setter under the name that Designer forms call.
    void setWidePopupEnabled(bool enabled) { SetWidePopupEnabled(enabled); }

    // The popup width that shows every entry whole: the widest entry plus the frame and scroll bar.
    int WidePopupWidth() const;

    void showPopup() override;

private:
    bool m_widePopup = false;
};

} // namespace Gui
} // namespace Brenic

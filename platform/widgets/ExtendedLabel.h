// A label that keeps its full text and shows it elided to its width; it reports clicks.
#pragma once

#include "widgets/ClickableLabel.h"

#include <QString>

namespace Brenic {
namespace Gui {

class ExtendedLabel : public ClickableLabel {
    Q_OBJECT
    // When true the label shows its full text as tool tip while the text is elided.
    Q_PROPERTY(bool dynamicTooltip READ dynamicTooltip WRITE setDynamicTooltip)
    Q_PROPERTY(QString originalText READ GetOriginalText WRITE setOriginalText)

public:
    // Name of the dynamic property that marks the label as clickable (a style-sheet hook and the
    // label's "available" state).
    static const char* const CLICKABLE;

    explicit ExtendedLabel(QWidget* parent = nullptr);

    void SetOriginalText(const QString& text);
    QString GetOriginalText() const;
    // The property's setter under the name that Designer forms call.
    void setOriginalText(const QString& text) { SetOriginalText(text); }

    void setDynamicTooltip(bool dynamic);
    bool dynamicTooltip() const;

    // The CLICKABLE property read as a bool (false when unset).
    bool IsClickable() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateElidedText();

    QString m_originalText;
    QString m_shownText;
    bool m_hasOriginalText = false;
    bool m_dynamicTooltip = true;
};

} // namespace Gui
} // namespace Brenic

// Base of the row's size and quality buttons: keeps the whole button's look ("stateTag": normal, hover,
// pressed, disabled) in step with the mouse and the focus, so the style sheet can select on it.
#pragma once

#include <QString>
#include <QWidget>

namespace Brenic {

class StateTaggedWidget : public QWidget {
    Q_OBJECT

public:
    explicit StateTaggedWidget(QWidget* parent = nullptr);

    // "disabled" when the widget or its reference label is unavailable, "normal" otherwise.
    void UpdateState();
    // Sets the look; a change re-polishes the widget and its children so the style sheet follows.
    void setStateTag(QString tag);
    // The mouse cursor lies within the widget's screen rectangle, edges included.
    bool IsUnderCursor() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The label whose availability decides, with the widget's own, whether the button is disabled.
    virtual bool IsReferenceLabelAvailable() const = 0;

private:
    bool IsAvailable() const;
    void OnLeave();

    bool m_hovered = false;
};

} // namespace Brenic

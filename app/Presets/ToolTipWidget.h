// The small window with a device-detection hint above the browser's detect button. Once shown it
// holds the focus for two seconds, then closes at the next loss of focus or by its close button;
// a click anywhere else in the program closes it at once (a desktop without a window manager
// never takes its focus away, and it must not stay over the rows).
#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class ToolTipWidget;
}

namespace Brenic {

class ToolTipWidget : public QWidget {
    Q_OBJECT

public:
    // parent: the widget the tip stands above.
    explicit ToolTipWidget(QWidget* parent);
    ~ToolTipWidget() override;

    void SetHeaderText(const QString& text);
    // Rich text: our own sentences with a link.
    void SetBodyText(const QString& text);
    // The main window's state: nothing is shown while it is minimized.
    void SetParentWidgetState(Qt::WindowStates state);

public slots:
    void Show();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::ToolTipWidget> m_ui;
    QTimer m_timer;
    bool m_mayClose = false;
    Qt::WindowStates m_parentState;
};

} // namespace Brenic

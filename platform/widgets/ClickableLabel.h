// A plain label that reports a left click (press and release inside it) as clicked().
#pragma once

#include <QLabel>

namespace Brenic {
namespace Gui {

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace Gui
} // namespace Brenic

// Installed on the browser's popup lists: a mouse press that reaches the popup itself (Qt gives
// an open popup the presses outside it, and those on its frame) is reported and goes no further.
#pragma once

#include <QObject>

namespace Brenic {

class GroupListEventFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void mouseClickedOutside();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Brenic

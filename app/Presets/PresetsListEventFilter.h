// Installed on the browser's group pages and popups: reports (and consumes) their hide and
// context-menu events, on which the browser clears its selections.
#pragma once

#include <QObject>

namespace Brenic {

class PresetsListEventFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void hided();
    void mouseRightButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Brenic

// Reports local files dragged over or dropped on the widgets it is installed on (as an event
// filter) to its observers; a drag is accepted when an observer takes one of its files.
#pragma once

#include <QList>
#include <QObject>

namespace Brenic {
namespace Gui {

class IDragDropEventFilterObserver;

class DragDropEventFilter : public QObject {
    Q_OBJECT
public:
    explicit DragDropEventFilter(QObject* parent = nullptr);

    // An observer is added once, however often it is given.
    void AddObserver(IDragDropEventFilterObserver* observer);
    void RemoveObserver(IDragDropEventFilterObserver* observer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<IDragDropEventFilterObserver*> m_observers;
};

} // namespace Gui
} // namespace Brenic

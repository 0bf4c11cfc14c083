/*
 * Answers the drag-enter, drag-move and drop events of the watched widgets: it extracts the local
 * files and offers each one to every observer. These three events end here and do not reach the
 * widget, while others take the normal path. Observers are plain pointers that are not owned, so
 * each must be removed before it is destroyed.
 */
#include "widgets/DragDropEventFilter.h"

#include "widgets/IDragDropEventFilterObserver.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace Brenic {
namespace Gui {

namespace {

// The local files of a drag in its order (UTF-8); other URLs are left out.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            files.push_back(path.toUtf8().toStdString());
    }
    return files;
}

} // namespace

DragDropEventFilter::DragDropEventFilter(QObject* parent)
    : QObject(parent)
{
}

void DragDropEventFilter::AddObserver(IDragDropEventFilterObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void DragDropEventFilter::RemoveObserver(IDragDropEventFilterObserver* observer)
{
    m_observers.removeAll(observer);
}

bool DragDropEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        bool taken = false;
        // The call stands before the || so that an observer is still asked after another has taken
        // a file.
        for (const std::string& file : LocalFiles(drag->mimeData()))
            for (IDragDropEventFilterObserver* observer : m_observers)
                taken = observer->HandleFileDrag(file) || taken;
        if (taken)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = LocalFiles(drop->mimeData());
        if (files.empty()) {
            drop->ignore();
            return true;
        }
        // The observers give no answer here: one local file is enough for the drop to be accepted.
        for (const std::string& file : files)
            for (IDragDropEventFilterObserver* observer : m_observers)
                observer->HandleFileDrop(file);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace Gui
} // namespace Brenic

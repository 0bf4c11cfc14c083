#include "Application/BackingStorePrefault.h"


#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QWidget>
#include <qpa/qplatformbackingstore.h>

#include <cstdint>
#include <unistd.h>

namespace Brenic {
namespace App {

BackingStorePrefault::BackingStorePrefault(QWidget& window, std::function<void()> threadBegins)
{
    // A window not given a size yet gets one at its show, and its store then another. A maximised or
    // full-screen window gets its size from the platform (the window manager) later, a minimised one
    // is not painted: a store made now would be made again at the first paint.
    if (!window.isWindow() || !window.testAttribute(Qt::WA_Resized) || window.size().isEmpty() ||
        (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // The native window, which the show makes first (for a top-level window winId() makes just that);
    // the first paint would size the store as here.
    if (!window.testAttribute(Qt::WA_WState_Created))
        window.winId();
    QBackingStore* const store = window.backingStore();
    if (!store)
        return;
    if (store->size() != window.size())
        store->resize(window.size());
    // The platform's own device, in the screen's pixels: under a scale factor the store's paintDevice()
    // is an image over the same memory that is made only at the paint.
    QPaintDevice* const device = store->handle() ? store->handle()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage& image = *static_cast<const QImage*>(device);
    // constBits(): the image is the platform's, and must not be detached from its memory.
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(image.constBits());
    const qsizetype bytes = image.sizeInBytes();
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!bits || bytes <= 0 || pageSize <= 0)
        return;
    const std::size_t page = static_cast<std::size_t>(pageSize);
    const std::uintptr_t begin = bits & ~(page - 1);
    const std::uintptr_t end = (bits + static_cast<std::size_t>(bytes) + page - 1) & ~(page - 1);
    // Without a thread to be had the paint maps what it writes.
    m_mapping.Run(begin, end, page, std::move(threadBegins));
}

BackingStorePrefault::~BackingStorePrefault() = default;

} // namespace App
} // namespace Brenic

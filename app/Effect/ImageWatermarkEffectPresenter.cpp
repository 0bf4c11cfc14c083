/*
 * Keeps the watermark's graphics item in step with the settings tree. ChangeParameters reads and
 * checks the tree, then ApplyParameters compares it with the last applied path, keep flag and
 * transparency, so an unchanged image is not loaded again. A relative frame is placed within the
 * work rect; without one a new image gets a centred default place. If the image came before the
 * picture had a size, SetWorkRect does that placing later.
 */
#include "Effect/ImageWatermarkEffectPresenter.h"

#include "core/CallStack.h"
#include "widgets/SelectionFrameWidget.h"

#include <QGraphicsScene>
#include <QPixmap>

using namespace Brenic;

namespace Brenic {

QRectF CalculateFrameRect(int w, int h, const QRectF& work)
{
    // The height must not be zero; both callers here check that the pixmap is not null first.
    const double ratio = double(w) / h;
    const double maxW = 0.5 * work.width(), maxH = 0.5 * work.height();
    double cw = w, ch = h;
    if (maxW < w) {
        cw = maxW;
        ch = maxW / ratio;
    }
    double fw = cw, fh = ch;
    // The height limit works on the size already narrowed. In 640x480 the limits are 320 and 240:
    // an 800x400 image becomes 320x160, and a 300x600 one passes the width test but is cut to
    // 120x240.
    if (maxH < ch) {
        fw = ratio * maxH;
        fh = maxH;
    }
    return QRectF(work.x() + 0.5 * (work.width() - fw), work.y() + 0.5 * (work.height() - fh), fw, fh);
}

} // namespace Brenic

std::shared_ptr<IEffectPresenter> ImageWatermarkEffectPresenter::CreatePresenter(QGraphicsScene* scene,
                                                                                 Gui::ISelectionFrameEventHandler* handler)
{
    return std::make_shared<ImageWatermarkEffectPresenter>(scene, handler);
}

ImageWatermarkEffectPresenter::ImageWatermarkEffectPresenter(QGraphicsScene* scene, Gui::ISelectionFrameEventHandler* handler)
    : m_scene(scene), m_item(new Gui::ImageWatermarkItem(handler))
{
    if (m_scene)
        m_scene->addItem(m_item);
}

ImageWatermarkEffectPresenter::~ImageWatermarkEffectPresenter()
{
    // The item is taken out of the scene before it is deleted here. The scene is held by plain
    // pointer, so it must outlive the presenter.
    if (m_scene && m_item->scene() == m_scene)
        m_scene->removeItem(m_item);
    delete m_item;
}

GUIEffectId ImageWatermarkEffectPresenter::GetEffectId() const
{
    return GUI_EFFECT_WATERMARK;
}

bool ImageWatermarkEffectPresenter::IsActive() const
{
    // The path is tested as well as the pixmap, because clearing the path leaves the old image in
    // the item.
    return !m_path.empty() && !m_item->pixmap().isNull() && m_playerMode;
}

void ImageWatermarkEffectPresenter::SetWorkRect(const QRectF& rect)
{
    m_workRect = rect;
    m_item->SetWorkRect(rect);
    // An image taken before the picture was drawn had nowhere to go: it gets its first place now.
    const QPixmap pixmap = m_item->pixmap();
    // A frame that already has an area is not placed anew, so a stored or user-chosen position is
    // not replaced by the default.
    if (!m_path.empty() && !pixmap.isNull() && m_item->FrameRect().isEmpty() && rect.width() > 0 && rect.height() > 0)
        m_item->SetFrameInScene(CalculateFrameRect(pixmap.width(), pixmap.height(), rect));
}

void ImageWatermarkEffectPresenter::SetFrameRect(const QRectF& rect)
{
    m_frameRect = rect;
    m_item->SetFrameInScene(rect);
}

void ImageWatermarkEffectPresenter::ChangeParameters(const Core::Property& settings)
{
    // Settings that arrive outside the output view are dropped, not kept for later.
    if (!m_playerMode)
        return;
    std::string path;
    bool keep = true;
    // Missing keys fall back to these defaults, unlike in EffectItemWatermark, where they keep the
    // present value.
    long long transparency = 255;
    QRectF relative(0, 0, 0, 0);
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_IMAGE_PATH))
        path = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO))
        keep = p->GetBool();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_TRANSPARENCY))
        transparency = p->GetInt64();
    // Checked before the narrowing to int and before anything is applied, so a bad value leaves
    // the overlay as it was.
    if (transparency < 0 || transparency > 255)
        throw AddStack(std::logic_error("Invalid transparency value"));
    // The result can be ignored: without all four keys the rect keeps its zero size, which
    // ApplyParameters takes as "no frame given".
    GetRectFromProperty(settings, relative);
    ApplyParameters(path, keep, int(transparency), relative);
}

void ImageWatermarkEffectPresenter::ApplyParameters(const std::string& path, bool keep, int transparency,
                                                    const QRectF& relative)
{
    if (path.empty()) {
        // Forgetting the path hides the overlay through IsActive, and makes the same file load
        // afresh when it is set again.
        m_path.clear();
        return;
    }
    const bool sized = relative.width() != 0 && relative.height() != 0;
    const QRectF workRect = m_item->WorkRect();
    // The same image only moves, and without a given frame it stays where it is.
    if (path == m_path) {
        if (sized)
            m_item->SetFrameInScene(FrameInWorkRect(relative, workRect));
    } else {
        const QPixmap pixmap(QString::fromStdString(path));
        // Thrown before m_path and the item change, so the previous image stays in place.
        if (pixmap.isNull())
            throw AddStack(std::logic_error("Incorrect watermark file"));
        const QRectF frame = sized ? FrameInWorkRect(relative, workRect) : CalculateFrameRect(pixmap.width(), pixmap.height(), m_workRect);
        m_path = path;
        m_item->SetImage(pixmap, frame);
    }
    if (keep != m_keepAspect) {
        // The item has a keep flag of its own, which may already match. The ratio is restored only
        // when this call switches it on.
        if (m_item->KeepAspectRatio() != keep) {
            m_item->SetKeepAspectRatio(keep);
            if (keep)
                m_item->RestoreAspectRatio();
        }
        m_keepAspect = keep;
    }
    if (transparency != m_transparency) {
        m_item->SetTransparency(transparency);
        m_transparency = transparency;
    }
}

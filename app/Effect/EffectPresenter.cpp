/*
 * Converts frame geometry between rectangles and settings trees, and from fractions of the work
 * rect to scene coordinates. An edit goes out through PropertyFromSelectionFrameParameters; a
 * stored frame comes back through GetRectFromProperty and then FrameInWorkRect.
 */
#include "Effect/IEffectPresenter.h"

namespace Brenic {

Core::Property PropertyFromSelectionFrameParameters(const std::string& effectId, const QRectF& frame, const QRectF& workRect)
{
    Core::Property property(effectId);
    // The frame is written as given, so the caller must already have made it relative to the work
    // rect.
    property.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, frame.x());
    property.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, frame.y());
    property.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, frame.width());
    property.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, frame.height());
    property.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, workRect.width());
    property.SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, workRect.height());
    property.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, workRect.width() / workRect.height());
    return property;
}

bool GetRectFromProperty(const Core::Property& settings, QRectF& rect)
{
    const Core::Property* x = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_X);
    const Core::Property* y = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_Y);
    const Core::Property* w = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_WIDTH);
    const Core::Property* h = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_HEIGHT);
    // All four keys or nothing: on false the caller's rect is untouched, so its initial value can
    // stand for "no frame".
    if (!x || !y || !w || !h)
        return false;
    rect = QRectF(x->GetDouble(), y->GetDouble(), w->GetDouble(), h->GetDouble());
    return true;
}

QRectF FrameInWorkRect(const QRectF& r, const QRectF& work)
{
    // With a work rect at (100, 50) of 640x480, the relative frame (0.25, 0.5, 0.5, 0.25) lands at
    // (260, 290) with size 320x120.
    return QRectF(work.x() + r.x() * work.width(), work.y() + r.y() * work.height(), r.width() * work.width(),
                  r.height() * work.height());
}

} // namespace Brenic

/*
 * Keeps a crop frame in two linked forms, a pixel size with a relative centre and a relative
 * rectangle, and converts between them and cut margins. Each setter takes one form and derives the
 * others from sourceWidth and sourceHeight, so the source size must be set beforehand. Nothing
 * here recomputes the frame when the source size changes later. Frames may stick out of the
 * picture; they are moved back inside when GetCutSize works out the margins.
 */
#include "Effect/EffectItemCrop.h"

#include "proc/FilterClassIds.h"

#include <algorithm>
#include <cmath>

namespace Brenic {

namespace {

using EffectGeometry::ReadInteger;

// The margins of one axis (see GetCutSize).
void AxisMargins(int source, int frame, double centre, int& low, int& high)
{
    // A frame as large as the source or larger needs no cut, wherever its centre is.
    low = high = 0;
    if (frame >= source)
        return;
    // The low margin is the centre in pixels less half the frame. Source 640, frame 320 and centre
    // 0.1 give 64 - 160 = -96, which becomes 0 and leaves 320 on the high side.
    const int v = int(std::trunc(source * centre - 0.5 * frame));
    low = std::max(v, 0);
    high = source - low - frame;
    if (high < 0) {
        // A negative high margin means the frame passes the far edge, so it slides back by that
        // amount. With centre 0.9, low is 416 and high is -96, which ends as 320 and 0; the frame
        // keeps its size.
        low += high;
        high = 0;
    }
}

} // namespace

bool EffectItemCrop::UpdateSettings(const Core::Property& settings)
{
    // Remembered before any group is applied, since the result reports whether the state really
    // changed.
    const int oldWidth = frameWidth, oldHeight = frameHeight, oldMode = aspectRatioMode;
    const double oldX = frameCenterX, oldY = frameCenterY;
    const bool oldKeep = keepAspectRatio;

    if (const Core::Property* keep = settings.FindChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO))
        keepAspectRatio = keep->GetBool();
    if (const Core::Property* mode = settings.FindChild(ASPECT_RATIO_MODE))
        aspectRatioMode = int(ReadInteger(*mode));
    // The four groups below each apply only when complete, and later ones override earlier ones. A
    // tree from GetSettings holds the rectangle as well as size and centre, so the exact size and
    // centre must come last to undo any pixel lost when SetFrameRect truncates.
    const Core::Property* x = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_X);
    const Core::Property* y = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_Y);
    const Core::Property* w = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_WIDTH);
    const Core::Property* h = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_HEIGHT);
    if (x && y && w && h)
        SetFrameRect(QRectF(x->GetDouble(), y->GetDouble(), w->GetDouble(), h->GetDouble()));
    const Core::Property* left = settings.FindChild(Proc::IResize::CROP_LEFT);
    const Core::Property* top = settings.FindChild(Proc::IResize::CROP_TOP);
    const Core::Property* right = settings.FindChild(Proc::IResize::CROP_RIGHT);
    const Core::Property* bottom = settings.FindChild(Proc::IResize::CROP_BOTTOM);
    if (left && top && right && bottom)
        SetCutSize(int(ReadInteger(*left)), int(ReadInteger(*top)), int(ReadInteger(*right)), int(ReadInteger(*bottom)));
    const Core::Property* fw = settings.FindChild(FRAME_WIDTH);
    const Core::Property* fh = settings.FindChild(FRAME_HEIGHT);
    if (fw && fh) {
        frameWidth = int(ReadInteger(*fw));
        frameHeight = int(ReadInteger(*fh));
        // The centre is still the old one here, so a tree with just a size resizes the frame
        // around its present middle.
        RecalculateRect();
    }
    const Core::Property* cx = settings.FindChild(FRAME_CENTER_X);
    const Core::Property* cy = settings.FindChild(FRAME_CENTER_Y);
    if (cx && cy) {
        frameCenterX = cx->GetDouble();
        frameCenterY = cy->GetDouble();
        RecalculateRect();
    }
    // Any tree counts as first use, even one with no known key, so a later InitializeEffect leaves
    // the frame alone.
    needsInitialization = false;
    return frameWidth != oldWidth || frameHeight != oldHeight || std::abs(frameCenterX - oldX) > 1e-12 ||
           std::abs(frameCenterY - oldY) > 1e-12 || aspectRatioMode != oldMode || keepAspectRatio != oldKeep;
}

bool EffectItemCrop::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

double EffectItemCrop::AspectRatio() const
{
    switch (aspectRatioMode) {
    case RATIO_16_9:
        return 16.0 / 9.0;
    case RATIO_4_3:
        return 4.0 / 3.0;
    case RATIO_3_2:
        return 3.0 / 2.0;
    default:
        // The source's own ratio, or 0 while the source height is zero, which avoids the division.
        return sourceHeight ? double(sourceWidth) / double(sourceHeight) : 0.0;
    }
}

Core::Property EffectItemCrop::GetSettings() const
{
    Core::Property p(GUI_EFFECT_CROP);
    p.SetChildT(FRAME_WIDTH, (long long)frameWidth);
    p.SetChildT(FRAME_HEIGHT, (long long)frameHeight);
    p.SetChildT(FRAME_CENTER_X, frameCenterX);
    p.SetChildT(FRAME_CENTER_Y, frameCenterY);
    p.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, keepAspectRatio);
    p.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, AspectRatio());
    p.SetChildT(ASPECT_RATIO_MODE, (long long)aspectRatioMode);
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, frameRect.x());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, frameRect.y());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, frameRect.width());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, frameRect.height());
    return p;
}

void EffectItemCrop::ResetEffect()
{
    // The aspect mode and the keep flag are not reset.
    frameRect = QRectF(0, 0, 1, 1);
    frameWidth = sourceWidth;
    frameHeight = sourceHeight;
    // The integer halving puts the centre on a whole pixel: a width of 641 gives 320/641, slightly
    // under 0.5. An empty source gets 0.5.
    frameCenterX = sourceWidth ? double(sourceWidth / 2) / sourceWidth : 0.5;
    frameCenterY = sourceHeight ? double(sourceHeight / 2) / sourceHeight : 0.5;
    needsInitialization = true;
}

bool EffectItemCrop::InitializeEffect()
{
    if (!needsInitialization)
        return false;
    // Odd sizes round down, and the rectangle is built from the rounded size so that both agree:
    // 641 gives 320 pixels and a relative width of 320/641.
    frameWidth = sourceWidth / 2;
    frameHeight = sourceHeight / 2;
    frameCenterX = frameCenterY = 0.5;
    needsInitialization = false;
    const double w = sourceWidth ? double(frameWidth) / sourceWidth : 0.0;
    const double h = sourceHeight ? double(frameHeight) / sourceHeight : 0.0;
    frameRect = QRectF(0.5 - w / 2, 0.5 - h / 2, w, h);
    return true;
}

void EffectItemCrop::RecalculateRect()
{
    const double w = sourceWidth ? double(frameWidth) / sourceWidth : 0.0;
    const double h = sourceHeight ? double(frameHeight) / sourceHeight : 0.0;
    // Not clamped to 0..1. Source 640, frame 320 and centre 0.5 give x 0.25 and width 0.5.
    frameRect = QRectF(frameCenterX - w / 2, frameCenterY - h / 2, w, h);
}

void EffectItemCrop::SetFrameRect(const QRectF& rect)
{
    // Stored as given, while size and centre are cut to whole pixels. For source 640, x 0.1 and
    // width 0.333 give a 213 pixel frame from pixel 64, with its centre at (64 + 106) / 640 =
    // 0.265625.
    frameRect = rect;
    frameWidth = int(std::trunc(rect.width() * sourceWidth));
    frameHeight = int(std::trunc(rect.height() * sourceHeight));
    if (sourceWidth)
        frameCenterX = (std::trunc(rect.x() * sourceWidth) + frameWidth / 2) / sourceWidth;
    if (sourceHeight)
        frameCenterY = (std::trunc(rect.y() * sourceHeight) + frameHeight / 2) / sourceHeight;
    needsInitialization = false;
}

void EffectItemCrop::SetCutSize(int left, int top, int right, int bottom)
{
    // Margins of 100 left and 60 right on 640 give width 480 and centre (100 + 240) / 640 =
    // 0.53125, from which GetCutSize returns 100 and 60 again.
    frameWidth = sourceWidth - (left + right);
    frameHeight = sourceHeight - (top + bottom);
    if (sourceWidth)
        frameCenterX = (left + 0.5 * frameWidth) / sourceWidth;
    if (sourceHeight)
        frameCenterY = (top + 0.5 * frameHeight) / sourceHeight;
    needsInitialization = false;
    RecalculateRect();
}

void EffectItemCrop::GetCutSize(int& left, int& top, int& right, int& bottom) const
{
    AxisMargins(sourceWidth, frameWidth, frameCenterX, left, right);
    AxisMargins(sourceHeight, frameHeight, frameCenterY, top, bottom);
}

bool EffectItemCrop::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    const auto& b = dynamic_cast<const EffectItemCrop&>(other);
    // The rectangle, the source size and the first-use flag are left out, so items for different
    // sources can be equal.
    return std::abs(frameCenterX - b.frameCenterX) <= 1e-12 && std::abs(frameCenterY - b.frameCenterY) <= 1e-12 &&
           aspectRatioMode == b.aspectRatioMode && keepAspectRatio == b.keepAspectRatio &&
           frameWidth == b.frameWidth && frameHeight == b.frameHeight;
}

} // namespace Brenic

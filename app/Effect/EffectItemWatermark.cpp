/*
 * Holds an image watermark's settings and keeps its file open while a path is set. UpdateSettings
 * merges a tree into the present values, and SetFilePath swaps the open file when something
 * changed. Equality allows for work rects of different sizes, because the frame is stored as
 * fractions of the work rect.
 */
#include "Effect/EffectItemWatermark.h"

#include "proc/FilterClassIds.h"

#include <cmath>

namespace Brenic {

using EffectGeometry::FuzzyEqual;
using EffectGeometry::ReadInteger;

namespace {

bool SameRect(const QRectF& a, const QRectF& b)
{
    return FuzzyEqual(a.x(), b.x()) && FuzzyEqual(a.y(), b.y()) && FuzzyEqual(a.width(), b.width()) &&
           FuzzyEqual(a.height(), b.height());
}

// The casts keep the fraction: 640 by 480 gives 1.333, where integer division would give 1.
double Ratio(int width, int height)
{
    return double(width) / double(height);
}

} // namespace

EffectItemWatermark::~EffectItemWatermark()
{
    if (imageFile)
        imageFile->close();
}

void EffectItemWatermark::SetFilePath(const std::string& path)
{
    imagePath = path;
    // The old file is closed before another is opened, and an empty path leaves imageFile null.
    if (imageFile) {
        imageFile->close();
        imageFile.reset();
    }
    if (!path.empty()) {
        imageFile = std::make_unique<QFile>(QString::fromStdString(path));
        imageFile->open(QIODevice::ReadOnly);
    }
}

bool EffectItemWatermark::UpdateSettings(const Core::Property& settings)
{
    // The tree is merged into copies, so a missing key keeps its present value and the old state
    // is still there for the comparison below.
    std::string path = imagePath;
    bool keep = keepAspectRatio;
    int alpha = transparency;
    QRectF frame = frameRect;
    double ratio = frameAspectRatio;
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_IMAGE_PATH))
        path = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO))
        keep = p->GetBool();
    if (const Core::Property* p = settings.FindChild(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO))
        ratio = p->GetDouble();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_WATERMARK_TRANSPARENCY))
        alpha = int(ReadInteger(*p));
    // The x key stands for the whole frame: without it the other three keys are not looked at, and
    // with it they are expected too.
    if (const Core::Property* x = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_X))
        frame = QRectF(x->GetDouble(), settings.GetChild(GUI_EFFECT_SELECTION_FRAME_Y).GetDouble(),
                       settings.GetChild(GUI_EFFECT_SELECTION_FRAME_WIDTH).GetDouble(),
                       settings.GetChild(GUI_EFFECT_SELECTION_FRAME_HEIGHT).GetDouble());
    // Stored before the change test, and not part of it, so a new work-rect size alone still
    // returns false.
    if (const Core::Property* w = settings.FindChild(GUI_EFFECT_WORK_RECT_WIDTH)) {
        workRectWidth = int(ReadInteger(*w));
        workRectHeight = int(ReadInteger(settings.GetChild(GUI_EFFECT_WORK_RECT_HEIGHT)));
    }
    // The frame is compared with a tolerance, so rounding in a stored fraction does not count as
    // an edit. The aspect ratio must match exactly.
    if (path == imagePath && alpha == transparency && keep == keepAspectRatio && SameRect(frame, frameRect) &&
        ratio == frameAspectRatio)
        return false;
    // Reached on a change to any of the compared values, so the file is reopened even when the
    // path is the same.
    SetFilePath(path);
    keepAspectRatio = keep;
    transparency = alpha;
    frameRect = frame;
    frameAspectRatio = ratio;
    return true;
}

bool EffectItemWatermark::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

Core::Property EffectItemWatermark::GetSettings() const
{
    Core::Property p(GUI_EFFECT_WATERMARK);
    p.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, imagePath);
    p.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, keepAspectRatio);
    p.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, (long long)transparency);
    // A frame without area is left out of the tree. GetRectFromProperty then finds no frame, and
    // the presenter chooses a place for a new image itself.
    if (frameRect.width() > 0 && frameRect.height() > 0) {
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, frameRect.x());
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, frameRect.y());
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, frameRect.width());
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, frameRect.height());
    }
    p.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, (long long)workRectWidth);
    p.SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, (long long)workRectHeight);
    p.SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, frameAspectRatio);
    return p;
}

void EffectItemWatermark::ResetEffect()
{
    SetFilePath("");
    frameRect = QRectF(0, 0, 0, 0);
    keepAspectRatio = true;
    transparency = 0;
    frameAspectRatio = 1.0;
}

bool EffectItemWatermark::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    const auto& b = dynamic_cast<const EffectItemWatermark&>(other);
    // Without an image on either side nothing would be drawn, so the other settings do not matter.
    if (imagePath.empty() && b.imagePath.empty())
        return true;
    // 640x480 and 1280x960 both give 1.333, so their fractions compare directly. 1280x720 gives
    // 1.778 and takes the other branch.
    if (std::abs(Ratio(workRectWidth, workRectHeight) - Ratio(b.workRectWidth, b.workRectHeight)) < 0.01) {
        if (frameAspectRatio != b.frameAspectRatio || imagePath != b.imagePath || !SameRect(frameRect, b.frameRect))
            return false;
    } else {
        // Work rects of other shapes: the frame's shape in pixels and its place count.
        const double mine = workRectWidth * frameRect.width() / (frameRect.height() * workRectHeight);
        // A frame of 0.5 by 0.5 in 640x480 has the shape 320/240 = 1.333. In 1280x720 a frame of
        // 0.5 by 0.667 has the same shape, 640/480, though its height fraction differs.
        const double theirs = b.workRectWidth * b.frameRect.width() / (b.frameRect.height() * b.workRectHeight);
        // The height fraction is not compared, since it varies with the work rect's shape. Writing
        // the tests as "not less than" makes a NaN, such as 0/0 from an empty frame, count as a
        // difference.
        if (!(std::abs(mine - theirs) < 1e-4) || imagePath != b.imagePath ||
            !(std::abs(frameRect.width() - b.frameRect.width()) < 1e-4) ||
            !(std::abs(frameRect.x() - b.frameRect.x()) < 1e-4) || !(std::abs(frameRect.y() - b.frameRect.y()) < 1e-4))
            return false;
    }
    return keepAspectRatio == b.keepAspectRatio && transparency == b.transparency;
}

} // namespace Brenic

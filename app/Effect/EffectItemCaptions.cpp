/*
 * Hands the caption state to its generator and compares two items through it. Equality first
 * checks text and style, then chooses how to compare the frames by how close the two resolutions'
 * aspect ratios are.
 */
#include "Effect/EffectItemCaptions.h"

#include <cmath>

namespace Brenic {

using EffectGeometry::FuzzyEqual;

bool EffectItemCaptions::UpdateSettings(const Core::Property& settings)
{
    generator.Initialize(settings);
    return true;
}

bool EffectItemCaptions::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

bool EffectItemCaptions::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    const CaptionsGenerator& a = generator;
    const CaptionsGenerator& b = dynamic_cast<const EffectItemCaptions&>(other).generator;
    if (a.GetText() != b.GetText() || a.GetFont() != b.GetFont() || a.GetFillColor() != b.GetFillColor() ||
        a.GetOutlineColor() != b.GetOutlineColor() || a.GetTransparency() != b.GetTransparency())
        return false;
    const QRectF& fa = a.GetFrame();
    const QRectF& fb = b.GetFrame();
    const double ra = double(a.GetResolution().x()) / a.GetResolution().y();
    const double rb = double(b.GetResolution().x()) / b.GetResolution().y();
    // 1920x1080 and 1280x720 have the same ratio, so the relative frames can be compared side by
    // side.
    if (std::abs(ra - rb) < 0.01)
        return FuzzyEqual(fa.x(), fb.x()) && FuzzyEqual(fa.y(), fb.y()) && FuzzyEqual(fa.width(), fb.width()) &&
               FuzzyEqual(fa.height(), fb.height());
    // For differing ratios the frame's shape in pixels is compared instead of its relative height.
    // A 0.5 by 0.25 frame on 1920x1080 is 960/270 = 3.556, which matches 0.5 by 0.1875 on 640x480
    // (320/90).
    const double pa = a.GetResolution().x() * fa.width() / (fa.height() * a.GetResolution().y());
    const double pb = b.GetResolution().x() * fb.width() / (fb.height() * b.GetResolution().y());
    return std::abs(pa - pb) < 1e-4 && std::abs(fa.width() - fb.width()) < 1e-4 &&
           std::abs(fa.x() - fb.x()) < 1e-4 && std::abs(fa.y() - fb.y()) < 1e-4;
}

} // namespace Brenic

/*
 * Reads a picture's ratios and rotation from the codec facts, falling back to 0/1 or 0 when a
 * value is missing or of another type.
 */
#include "media/StreamInfoVideo.h"

#include "media/MediaInfoKeys.h"

#include <cstdlib>

namespace Brenic {
namespace ClientAPI {

static Core::Ratio RatioChild(const Core::Property& info, const char* key)
{
    const Core::Property* p = info.FindChild(key);
    return p && p->IsRatio() ? p->GetRatio() : Core::Ratio{0, 1};
}

Core::Ratio StreamInfoVideo::GetSampleAspect() const { return RatioChild(GetCodecInfo(), Keys::SAMPLE_ASPECT); }
Core::Ratio StreamInfoVideo::GetFrameRate() const { return RatioChild(GetCodecInfo(), Keys::FPS); }

int StreamInfoVideo::GetRotation() const
{
    // GetText gives an empty text for a missing entry, and atoi turns that into 0.
    return std::atoi(GetText((std::string(Keys::METADATA) + "/" + Keys::ROTATE).c_str()).c_str());
}

} // namespace ClientAPI
} // namespace Brenic

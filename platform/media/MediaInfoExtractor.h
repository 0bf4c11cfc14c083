// The in-process media-information extractor on libavformat/libavcodec.
#pragma once

#include "media/IMediaInfoExtractor.h"

namespace Brenic {
namespace ClientAPI {

// CreateMediaInfoExtractor makes this class for each ExtractorType, so the type never alters what
// Extract returns.
class MediaInfoExtractor : public IMediaInfoExtractor {
public:
    explicit MediaInfoExtractor(ExtractorType type) : m_type(type) {}
    ExtractorType GetType() const override { return m_type; }
    void SetSettings(const Core::Property& settings) override;
    Media::ProbeResult Extract(const ioPath& path, const Media::ThumbnailParams& params) const override;

private:
    // Set in the constructor; SetSettings compares it with EXTRACTOR_REMOTE to decide whether to
    // log.
    ExtractorType m_type;
};

} // namespace ClientAPI
} // namespace Brenic

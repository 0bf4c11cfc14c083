// Reads a source file's media information (streams, duration, thumbnail) for the item model.
#pragma once

#include "core/Property.h"
#include "core/RefCount.h"
#include "media/MediaProbe.h"

#include <string>

namespace Brenic {
namespace ClientAPI {

enum ExtractorType {
    EXTRACTOR_IN_PROCESS = 0,
    EXTRACTOR_REMOTE = 1,
};

class IMediaInfoExtractor : public IRefCountable {
public:
    // Settings child: the application's folder, where a helper program would live.
    static const std::string REMOTE_EXTRACTOR_FOLDER_PATH;

    virtual ExtractorType GetType() const = 0;
    virtual void SetSettings(const Core::Property& settings) = 0;
    // Safe to call from several threads at once.
    virtual Media::ProbeResult Extract(const ioPath& path, const Media::ThumbnailParams& params) const = 0;
};

// Either type reads with the FFmpeg libraries where it is called: the engine calls the extractor
// made here inside its analysis helper processes. Nothing is started from the settings' folder.
SP<IMediaInfoExtractor> CreateMediaInfoExtractor(ExtractorType type);

} // namespace ClientAPI
} // namespace Brenic

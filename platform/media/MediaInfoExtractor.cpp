/*
 * Supplies the in-process extractor behind the IMediaInfoExtractor interface. The requested type
 * is kept and reported but does not choose another implementation: each extraction goes to
 * ProbeMediaFile.
 */
#include "media/MediaInfoExtractor.h"

#include <glog/logging.h>

namespace Brenic {
namespace ClientAPI {

const std::string IMediaInfoExtractor::REMOTE_EXTRACTOR_FOLDER_PATH = "REMOTE_EXTRACTOR_FOLDER_PATH";

SP<IMediaInfoExtractor> CreateMediaInfoExtractor(ExtractorType type)
{
    return MakeSP<MediaInfoExtractor>(type);
}

// Settings change no behaviour here; a remote extractor's folder path is just logged as unused.
void MediaInfoExtractor::SetSettings(const Core::Property& settings)
{
    if (m_type == EXTRACTOR_REMOTE && settings.ChildExists(REMOTE_EXTRACTOR_FOLDER_PATH))
        LOG(INFO) << "Media information is read in the engine's analysis helpers; nothing is started from "
                  << settings[REMOTE_EXTRACTOR_FOLDER_PATH].GetString();
}

Media::ProbeResult MediaInfoExtractor::Extract(const ioPath& path, const Media::ThumbnailParams& params) const
{
    return Media::ProbeMediaFile(path, params);
}

} // namespace ClientAPI
} // namespace Brenic

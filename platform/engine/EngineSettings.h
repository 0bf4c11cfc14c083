// Keys of the engine's settings in the application's settings store, each with its default.
#pragma once

#include "media/IMediaInfoExtractor.h"

#include <map>
#include <string>

namespace Brenic {
namespace Settings {

// Thumbnail position: a share of the duration, at most a time limit (milliseconds).
inline const std::string previewTimePercent = "previewTimePercent";
inline constexpr int previewTimePercentDefault = 10;
inline const std::string previewTimeLimit = "previewTimeLimit";
inline constexpr int previewTimeLimitDefault = 60000;
// Thumbnail size in pixels.
inline constexpr int previewWidthDefault = 146;
inline constexpr int previewHeightDefault = 105;

// How many items convert at once (Transcoder::SetMaxParallelJobs); each encoder already uses every core.
inline const std::string simultaneousConversions = "simultaneousConversions";
inline constexpr int simultaneousConversionsDefault = 1;

// Fast lossless copy where the source streams fit the preset.
inline const std::string losslessConversion = "losslessConversion";
inline constexpr bool losslessConversionDefault = true;

inline const std::string openFoldersAfterConversion = "openFoldersAfterConversion";
inline constexpr bool openFoldersAfterConversionDefault = false;
inline const std::string playSoundAfterConversion = "playSoundAfterConversion";
inline constexpr bool playSoundAfterConversionDefault = true;

// Output folder history: a serialized property tree and its length.
inline const std::string targetHistory = "targetHistory";
inline const std::string targetHistoryLength = "targetHistoryLength";
inline constexpr int targetHistoryLengthDefault = 10;

// Name of the default output folder inside the user's videos folder (UTF-8).
inline const std::string brenicLibrary = "brenicLibrary";
inline const std::string brenicLibraryDefault = "Reelsmith";

// Which media-information extractor the engine uses.
namespace MediaInfoExtractor {
inline const std::string TypeKey = "mediaInfoExtractorType";
inline const std::map<std::string, ClientAPI::ExtractorType> TypeMap{
    {"inprocess", ClientAPI::EXTRACTOR_IN_PROCESS},
    {"remote", ClientAPI::EXTRACTOR_REMOTE},
};
inline constexpr ClientAPI::ExtractorType TypeDefault = ClientAPI::EXTRACTOR_IN_PROCESS;
} // namespace MediaInfoExtractor

// Command-line switch that starts the program in watch-folder mode.
inline const std::string WatchFolderCommandLineKey = "--watch-folder";


} // namespace Settings
} // namespace Brenic

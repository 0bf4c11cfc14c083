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

// How many items convert at once at most (Transcoder::SetMaxParallelJobs): 0 as many as the cores
// and the memory hold (ConversionJobLoad::FitsBeside), 1 one at a time.
inline const std::string simultaneousConversions = "simultaneousConversions";
inline constexpr int simultaneousConversionsDefault = 0;

// Fast lossless copy where the source streams fit the preset.
inline const std::string losslessConversion = "losslessConversion";
inline constexpr bool losslessConversionDefault = true;

// Stop asks before cancelling a conversion until the user answers "Always Yes".
inline const std::string confirmTrancodingCancel = "confirmTrancodingCancel";
inline constexpr bool confirmTrancodingCancelDefault = true;

inline const std::string openFoldersAfterConversion = "openFoldersAfterConversion";
inline constexpr bool openFoldersAfterConversionDefault = false;
inline const std::string playSoundAfterConversion = "playSoundAfterConversion";
inline constexpr bool playSoundAfterConversionDefault = true;

// Preferences of the conversion (the preferences dialog writes them).
inline const std::string enableMultiCoreSupport = "enableMultiCoreSupport";
inline constexpr bool enableMultiCoreSupportDefault = true;
// true: an output replaces an existing file of its name; false: the output gets a free name.
inline const std::string overWriteExistingFiles = "overWriteExistingFiles";
inline constexpr bool overWriteExistingFilesDefault = false;
// Warn about inputs whose sound is too quiet while they are analysed.
inline const std::string detectLowVolume = "detectLowVolume";
inline constexpr bool detectLowVolumeDefault = true;
inline const std::string enableAutoDeinterlace = "enableAutoDeinterlace";
inline constexpr bool enableAutoDeinterlaceDefault = false;
inline const std::string deinterlaceMethod = "deinterlaceMethod";
inline const std::string deinterlaceMethodStandard = "standard";
inline const std::string deinterlaceMethodDoubleFps = "doubleFps";
inline const std::string deinterlaceMethodDefault = deinterlaceMethodDoubleFps;
// NVIDIA encoders may run beside processor encoding of other items.
inline const std::string parallelGPUAcceleration = "parallelGPUAcceleration";
inline constexpr bool parallelGPUAccelerationDefault = false;
// Propose a device's preset when a known USB device is connected.
inline const std::string deviceAutoDetect = "deviceAutoDetect";
inline constexpr bool deviceAutoDetectDefault = true;

// Closing the main window: 0 minimises to watch-folder mode, 1 exits; the close dialog asks unless
// the user chose to stop asking.
inline const std::string selectedCloseAction = "selectedCloseAction";
inline constexpr int selectedCloseActionDefault = 0;
inline const std::string dontShowCloseDialog = "dontShowCloseDialog";
inline constexpr bool dontShowCloseDialogDefault = false;
// The folder the watch folder watches (UTF-8); empty when none is chosen.
inline const std::string watchFolderDirectory = "watchFolderDirectory";
inline const std::string watchFolderDirectoryDefault = "";
// After a conversion the watch folder moves the original into "Original files" (true) or deletes it.
inline const std::string watchFolderMoveOriginals = "watchFolderMoveOriginals";
inline constexpr bool watchFolderMoveOriginalsDefault = true;
// The watch folder announces each result in the tray.
inline const std::string watchFolderShowTrayMessages = "watchFolderShowTrayMessages";
inline constexpr bool watchFolderShowTrayMessagesDefault = true;
// How many lines the watch folder's log got since the user last opened its viewer (spelled so).
inline const std::string watchFolderLogEntryes = "watchFolderLogEntryes";
inline constexpr int watchFolderLogEntryesDefault = 0;
// The folders chosen to watch before: a serialized property tree and its length (the length's
// default is the output folder history's).
inline const std::string watchFolderTargetHistory = "watchFolderTargetHistory";
inline const std::string watchFolderTargetHistoryLength = "watchFolderTargetHistoryLength";

// Output folder history: a serialized property tree and its length.
inline const std::string targetHistory = "targetHistory";
inline const std::string targetHistoryLength = "targetHistoryLength";
inline constexpr int targetHistoryLengthDefault = 10;

// How many recently used presets the preset browser's Popular page keeps and shows.
inline const std::string featuredPresetsHistoryLength = "featuredPresetsHistoryLength";
inline constexpr int featuredPresetsHistoryLengthDefault = 8;

// Name of the default output folder inside the user's videos folder (UTF-8).
inline const std::string brenicLibrary = "brenicLibrary";
inline const std::string brenicLibraryDefault = "Reelsmith";

// The folders the main window's add-media dialogs opened last (UTF-8); unset until a first choice.
inline const std::string lastVideoDirectory = "lastVideoDirectory";
inline const std::string lastAudioDirectory = "lastAudioDirectory";
inline const std::string lastImageDirectory = "lastImageDirectory";
inline const std::string lastAddFolderDirectory = "lastAddFolderDirectory";
inline const std::string lastDVDDirectory = "lastDVDDirectory";
// The folder of the image last chosen as a watermark (UTF-8); empty until a first choice.
inline const std::string lastWatermarkPath = "lastWatermarkPath";
inline const std::string lastWatermarkPathDefault = "";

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

#include "engine/TranscoderJobBuilder.h"

#include "engine/ConversionOutputName.h"
#include "engine/TranscoderModel.h"
#include "media/ConversionJoinCopy.h"
#include "media/ConversionRemuxDecision.h"
#include "media/DvdReader.h"
#include "media/EffectListHelpers.h"
#include "media/MediaInfoKeys.h"
#include "media/StreamCodecPredicates.h"
#include "media/StreamInfoVideo.h"
#include "presets/MakeOutputSettings.h"
#include "proc/FilterClassIds.h"

#include <glog/logging.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Brenic {

namespace {

// Whether the user changed the item's streams of that kind (a size or quality chosen for the
// item): its customised preset describes them otherwise than the preset it was made from.
bool ChangedByUser(const TranscoderDataItemInfo& item, const std::string& type)
{
    const SP<const Conf::IPreset> customized = item.GetCustomizedPreset();
    SP<const Conf::IPreset> base = item.GetIndividualPreset();
    if (!base)
        base = item.GetGeneralPreset();
    if (!customized || !base)
        return false;
    const std::vector<int> mine = customized->GetStreamIndexes(type);
    const std::vector<int> theirs = base->GetStreamIndexes(type);
    if (mine.size() != theirs.size())
        return true;
    for (size_t k = 0; k < mine.size(); ++k) {
        if (mine[k] < 0 || theirs[k] < 0 || size_t(mine[k]) >= customized->GetStreamCount() ||
            size_t(theirs[k]) >= base->GetStreamCount())
            continue;
        if (customized->GetStream(size_t(mine[k])) != base->GetStream(size_t(theirs[k])))
            return true;
    }
    return false;
}

// How far ahead the decisions made on Convert look for a stream that first appears late in a
// DVD title: about a minute of a DVD's picture.
constexpr int64_t kReadAheadBytes = 64LL << 20;

// The container's id of a stream, -1 when unknown.
int StreamIdOf(const ClientAPI::StreamInfoPtr& s)
{
    const Core::Property info = s->GetCodecInfo();
    const Core::Property* id = info.FindChild(ClientAPI::Keys::STREAM_ID);
    return id && id->IsInt64() ? int(id->GetInt64()) : -1;
}

} // namespace

Media::ConversionInput MakeConversionInput(const TranscoderDataItemInfo& item, const Media::OutputSettings& settings)
{
    Media::ConversionInput input;
    input.path = item.GetSourcePath();
    const auto video = item.GetEnabledVideoStreams();
    if (item.IsDVD() && !video.empty()) {
        // The whole title: its VOB files in order as one stream, lasting the title's time.
        input.path = video.front()->GetSourcePath();
        input.parts = Media::TitleSetParts(input.path);
        if (const auto& info = item.GetSourceMetadata())
            input.duration = std::max<int64_t>(info->GetFileDuration(), 0);
    }
    if (settings.video.enabled && !video.empty())
        input.videoStream = video.front()->GetIndex();
    if (video.empty()) {
        for (const auto& picture : item.GetVideoStreamList()) {
            if (ClientAPI::IsCoverPicture(picture) && picture->GetSourcePath() == input.path) {
                input.coverStream = picture->GetIndex();
                break;
            }
        }
    }
    if (settings.audio.enabled)
        for (const auto& audio : item.GetEnabledAudioStreams())
            input.audioStreams.push_back(audio->GetIndex());
    // A DVD title's sound and subtitles are named by their ids: a stream its first file does not
    // hold has no index before the conversion meets it.
    if (item.IsDVD()) {
        if (settings.audio.enabled)
            for (const auto& audio : item.GetEnabledAudioStreams())
                if (const int id = StreamIdOf(audio); id >= 0)
                    input.audioStreamIds.push_back(id);
        input.audioStreams.erase(std::remove(input.audioStreams.begin(), input.audioStreams.end(), -1),
                                 input.audioStreams.end());
    }
    // The item's effects; a stream they change is never copied.
    input.videoEffects = Media::CompositionVideoEffects::FromEffectList(
        item.GetVideoEffectList(), item.GetWatermarkFile().utf8string(), item.GetCaptionsSettings());
    input.audioEffects = Media::CompositionAudioEffects::FromEffectList(item.GetAudioEffectList());
    const auto subtitles = item.GetEnabledSubtitleStreams();
    const auto videoStreams = item.GetEnabledVideoStreams();
    // Subtitles drawn into the picture (the video stream's list holds the drawer) take the place
    // of a subtitle track.
    bool burnt = false;
    if (!subtitles.empty() && !videoStreams.empty() && !item.IsDVD()) {
        const ClientAPI::StreamInfoPtr& s = subtitles.front();
        const bool external = s->GetSourcePath() != input.path;
        int among = 0;  // the stream's place among the file's subtitle streams
        if (!external)
            for (const auto& other : item.GetSubtitleStreamList())
                if (other->GetSourcePath() == input.path && other->GetIndex() < s->GetIndex())
                    ++among;
        burnt = input.videoEffects.SetBurntSubtitles(videoStreams.front()->GetEffectList(),
                                                     std::filesystem::absolute(s->GetSourcePath().native()).string(),
                                                     among, item.GetSubtitleEncoding());
    }
    input.encodeVideo = ChangedByUser(item, Conf::IPreset::STREAM_TYPE_VIDEO) || !input.videoEffects.IsIdentity();
    input.encodeAudio = ChangedByUser(item, Conf::IPreset::STREAM_TYPE_AUDIO) || !input.audioEffects.IsIdentity();
    if (settings.subtitles && !subtitles.empty() && !burnt) {
        const ClientAPI::StreamInfoPtr& s = subtitles.front();
        if (s->GetSourcePath() != input.path) {
            input.externalSubtitles = s->GetSourcePath();
        } else {
            input.subtitleStream = s->GetIndex();
            if (item.IsDVD())
                input.subtitleStreamId = StreamIdOf(s);
        }
    }
    // The item's cut list: only its kept parts are converted.
    if (const auto cut = ClientAPI::FindEffectInList(item.GetGlobalEffectList(),
                                                     Proc::SettingsFilterCutController::CLASS_ID)) {
        const Proc::SettingsFilterCutController list = Proc::Property2SettingsCutController(*cut);
        if (!list.IsDefault()) {
            for (const auto& kept : list.KeptParts())
                input.keptIntervals.push_back(Media::KeptInterval{kept.first, kept.second});
            if (input.keptIntervals.empty())
                LOG(WARNING) << "The cut list of " << item.GetSourcePath().utf8string() << " keeps nothing; the whole input is converted";
        }
    }
    if (!input.videoEffects.burntSubtitlesFile.empty())
        for (const Media::KeptInterval& kept : input.keptIntervals) {
            input.videoEffects.burntSubtitlesKept.push_back(kept.start);
            input.videoEffects.burntSubtitlesKept.push_back(kept.end);
        }
    return input;
}

namespace {

// The picture size a job's video output has, about: the source's, or the preset's frame for a
// fitted or fixed size; 0 x 0 without a picture.
std::pair<int, int> OutputPictureSize(const TranscoderDataItemInfo& item, const Media::OutputSettings& settings)
{
    const auto video = item.GetEnabledVideoStreams();
    if (!settings.video.enabled || video.empty())
        return {0, 0};
    const auto* stream = dynamic_cast<const ClientAPI::StreamInfoVideo*>(video.front().get());
    int width = stream ? stream->GetWidth() : 0;
    int height = stream ? stream->GetHeight() : 0;
    switch (settings.video.sizeMode) {
    case Media::FrameSizeMode::Custom:
    case Media::FrameSizeMode::Fit:
        if (settings.video.width > 0 && settings.video.height > 0)
            return {settings.video.width, settings.video.height};
        break;
    case Media::FrameSizeMode::UpTo:
        if (settings.video.width > 0 && settings.video.height > 0)
            return {std::min(width, settings.video.width), std::min(height, settings.video.height)};
        break;
    case Media::FrameSizeMode::Half:
        return {width / 2, height / 2};
    case Media::FrameSizeMode::Quarter:
        return {width / 4, height / 4};
    case Media::FrameSizeMode::Original:
        break;
    }
    return {width, height};
}

ConversionJobLoad LoadOf(const TranscoderRun::Task& task, const std::vector<TranscoderDataItemInfo>& items, int cores)
{
    int width = 0, height = 0;
    for (const auto& item : items) {
        const auto size = OutputPictureSize(item, task.job.settings);
        width = std::max(width, size.first);
        height = std::max(height, size.second);
    }
    return ConversionJobLoad::Estimate(task.job, width, height, task.rapidcopy, cores);
}

} // namespace

bool HasSelectedItemsBeingAnalysed(const TranscoderModel& model)
{
    for (const std::string& uid : model.GetItemUids()) {
        const TranscoderDataItemInfo item = model.GetItem(uid);
        if (item.IsSelected() && item.GetStatus() == ITranscoderDataItemInfo::STATUS_ANALYSING)
            return true;
    }
    return false;
}

std::vector<TranscoderDataItemInfo> ItemsToConvert(const TranscoderModel& model)
{
    std::vector<TranscoderDataItemInfo> items;
    for (const std::string& uid : model.GetItemUids()) {
        TranscoderDataItemInfo item = model.GetItem(uid);
        if (item.IsSelected() && CanBeSelectedForTranscoding(item) && item.GetPreset())
            items.push_back(std::move(item));
    }
    return items;
}

SP<const Conf::IPreset> JoinPresetOf(const std::vector<TranscoderDataItemInfo>& items)
{
    if (items.empty())
        return nullptr;
    return items.front().GetGeneralPreset() ? items.front().GetGeneralPreset() : items.front().GetPreset();
}

namespace {

std::vector<Media::ConversionInput> JoinInputs(const std::vector<TranscoderDataItemInfo>& items,
                                               const Media::OutputSettings& settings)
{
    std::vector<Media::ConversionInput> inputs;
    for (const auto& item : items)
        inputs.push_back(MakeConversionInput(item, settings));
    return inputs;
}

} // namespace

bool IsJoinCopied(const std::vector<TranscoderDataItemInfo>& items, std::string* reason)
{
    const SP<const Conf::IPreset> preset = JoinPresetOf(items);
    if (items.size() < 2 || !preset)
        return false;
    const Media::OutputSettings settings = Conf::MakeOutputSettings(*preset);
    return Media::ConversionJoinCopy::PartsFit(JoinInputs(items, settings), settings, reason);
}

std::vector<TranscoderRun::Task> BuildTranscoderTasks(const TranscoderModel& model)
{
    const std::vector<TranscoderDataItemInfo> items = ItemsToConvert(model);
    if (items.empty())
        throw std::runtime_error("No files to convert");
    const int cores = MachineCapacity::Current().cores;

    std::vector<TranscoderRun::Task> tasks;
    PathList claimed;  // outputs of earlier jobs of this run, so two jobs never share a name
    PathList inputs;
    for (const auto& item : items)
        inputs.push_back(item.GetSourcePath());

    // With overwriting on, an output keeps its name over an existing file, but never over an input
    // or another output of this run: those still get a free name.
    const bool overwrite = model.IsOverwriteExistingFilesEnabled();
    auto planOutput = [&](TranscoderRun::Task& task, const ioPath& wanted) {
        PathList taken = inputs;
        taken.insert(taken.end(), claimed.begin(), claimed.end());
        bool replaces = false;
        const ioPath path = overwrite ? MakeReplacingOutputPath(wanted, taken, &replaces)
                                      : MakeFreeOutputPath(wanted, taken);
        claimed.push_back(path);
        task.job.outputPath = path;
        task.job.replaceExisting = replaces;
    };

    if (model.IsJoinModeEnabled() && items.size() > 1) {
        TranscoderRun::Task task;
        task.job.mode = Media::ConversionMode::Join;
        task.job.settings = Conf::MakeOutputSettings(*JoinPresetOf(items));
        task.job.inputs = JoinInputs(items, task.job.settings);
        for (const auto& item : items) {
            task.uids.push_back(item.GetUid());
            task.duration += model.GetMediaDuration(item.GetUid());
        }
        // Named after the first part, in its folder, unless the joined output was given a name.
        const SP<const Conf::IPreset> preset = JoinPresetOf(items);
        const std::string name = model.GetJoinedOutputName();
        const ioPath first = items.front().GetDestinationFilePath();
        planOutput(task, name.empty() ? first
                                      : first.parent_path() /
                                            ioPath(name + (preset->GetFormat().empty() ? std::string()
                                                                                       : "." + preset->GetFormat())));
        if (model.IsLosslessConversionEnabled()) {
            // Parts that fit the output and each other are copied, not converted.
            std::string why;
            task.rapidcopy = Media::ConversionJoinCopy::PartsFit(task.job.inputs, task.job.settings, &why);
            if (task.rapidcopy)
                task.job.mode = Media::ConversionMode::Remux;
        }
        task.load = LoadOf(task, items, cores);
        tasks.push_back(std::move(task));
        return tasks;
    }

    for (const auto& item : items) {
        TranscoderRun::Task task;
        task.uids.push_back(item.GetUid());
        task.job.settings = Conf::MakeOutputSettings(*item.GetPreset());
        task.job.inputs.push_back(MakeConversionInput(item, task.job.settings));
        planOutput(task, item.GetDestinationFilePath());
        task.duration = model.GetMediaDuration(item.GetUid());
        if (model.IsLosslessConversionEnabled()) {
            // The streams that fit are copied, the others converted in the same run.
            const Media::ConversionInput& input = task.job.inputs.front();
            // Decided while the user waits: a DVD's stream that first appears far into the title is
            // not looked for here (the worker decides on it again, over the whole title).
            const Media::StreamCopyPlan plan =
                Media::ConversionRemuxDecision::PlanCopy(input, task.job.settings, nullptr, kReadAheadBytes);
            task.rapidcopy = Media::ConversionRemuxDecision::KeepsOriginal(input, task.job.settings, plan);
            if (plan.Any())
                task.job.mode = Media::ConversionMode::Remux;
        }
        task.load = LoadOf(task, {item}, cores);
        tasks.push_back(std::move(task));
    }
    return tasks;
}

} // namespace Brenic

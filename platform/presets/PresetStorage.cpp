#include "presets/PresetStorage.h"

#include "core/DataStream.h"
#include "core/FileUtils.h"
#include "core/PropertySerializer.h"
#include "presets/ContainerInfo.h"
#include "presets/IFormatCodec.h"
#include "presets/Preset.h"
#include "presets/PresetException.h"
#include "presets/PresetFileIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <unordered_map>
#include <glog/logging.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace ClientAPI {

using Conf::IPreset;
using Conf::PresetException;

const std::string PresetStorage::ROOT_ID = "presetFile";
const std::string PresetStorage::DEFAULT_CUSTOM_TAG = "custom_my_presets";

namespace {

const std::string KEY_TAG_NAMES = "tagNames";
const std::string KEY_PRESETS = "presets";
const char* const DEFAULT_CUSTOM_TAG_NAME = QT_TRANSLATE_NOOP("PresetStorage", "My presets");

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Translate(const std::string& text)
{
    return QCoreApplication::translate("PresetStorage", text.c_str()).toUtf8().toStdString();
}

std::string ReadText(const Core::Property& node, const std::string& key)
{
    const Core::Property* child = node.FindChild(key);
    return child && child->IsString() ? child->GetString() : std::string();
}

// Checks one stream's form: a video or audio stream whose codec node names a codec and an encoder.
void ValidateStreamForm(const Core::Property& stream)
{
    const std::string type = ReadText(stream, IPreset::KEY_TYPE_ID);
    const bool video = type == IPreset::STREAM_TYPE_VIDEO;
    if (!video && type != IPreset::STREAM_TYPE_AUDIO)
        throw PresetException("unknown stream type \"" + type + "\"");
    const std::string key = video ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC;
    const Core::Property* codec = stream.FindChild(key);
    if (!codec || !codec->IsNode())
        throw PresetException("a " + type + " stream has no \"" + key + "\"");
    const std::string codecId = ReadText(*codec, Conf::IFormatCodec::TAG_CODEC_ID);
    const std::string encoderName = ReadText(*codec, Conf::IFormatCodec::TAG_ENCODER);
    if (codecId.empty() || encoderName.empty())
        throw PresetException("a " + type + " codec lacks \"" + Conf::IFormatCodec::TAG_CODEC_ID + "\" or \"" +
                              Conf::IFormatCodec::TAG_ENCODER + "\"");
}

// Checks a stream of a well-formed preset against FFmpeg: its encoder is one of this FFmpeg's, of
// the stream's kind, and makes the named codec, and the muxer takes that codec.
void ValidateStreamEncoder(const Core::Property& stream, const AVOutputFormat* muxer)
{
    const std::string type = ReadText(stream, IPreset::KEY_TYPE_ID);
    const bool video = type == IPreset::STREAM_TYPE_VIDEO;
    const Core::Property& codec = *stream.FindChild(video ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC);
    const std::string codecId = ReadText(codec, Conf::IFormatCodec::TAG_CODEC_ID);
    const std::string encoderName = ReadText(codec, Conf::IFormatCodec::TAG_ENCODER);
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!encoder)
        throw PresetException("encoder \"" + encoderName + "\" is not in this FFmpeg");
    if (encoder->type != (video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO))
        throw PresetException("encoder \"" + encoderName + "\" is not a " + type + " encoder");
    if (codecId != avcodec_get_name(encoder->id))
        throw PresetException("encoder \"" + encoderName + "\" does not make \"" + codecId + "\"");
    if (muxer && avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL) == 0)
        throw PresetException("muxer \"" + std::string(muxer->name) + "\" does not take \"" + codecId + "\"");
}

// The preset files of a folder in name order: its readable files named "*.json" in any case, as the
// name filter lists them, without the filter's regular expression, whose compiling costs more than
// listing the folder.
QStringList PresetFiles(const QDir& dir)
{
    QStringList files = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& name) { return !name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive); }),
                files.end());
    return files;
}

} // namespace

// The standard presets of a load that reads them when asked: each file's text, kept as it was read,
// and its presets, each read (parsed and checked) at most once.
struct PresetStorage::Unread {
    struct Preset {
        PresetFileIndex::Entry where;
        bool read = false;
        // Whether the encoders were checked when it was read.
        bool encodersChecked = false;
        // Once read: the preset, or null when it does not read or fails a check.
        SP<const IPreset> kept;
    };
    struct File {
        ioPath path;
        SP<Core::DataInput> text;
        std::vector<Preset> presets;
    };
    std::vector<File> files;
    // The places (file, preset) of each id, in load order.
    std::unordered_map<std::string, std::vector<std::pair<size_t, size_t>>> byId;
};

PresetStorage::PresetStorage(ioPath standardFolder, ioPath userFolder)
    : m_orderer(PresetOrderer::Create(std::vector<std::string>())), m_standardFolder(std::move(standardFolder)),
      m_userFolder(std::move(userFolder))
{
}

PresetStorage::~PresetStorage() = default;

SP<PresetStorage> PresetStorage::Create()
{
    return Create(ioPath(), ioPath());
}

SP<PresetStorage> PresetStorage::Create(const ioPath& standardFolder, const ioPath& userFolder)
{
    return SP<PresetStorage>(new RefCountImpl<PresetStorage>(standardFolder, userFolder));
}

void PresetStorage::SetPresetOrderer(const SP<PresetOrderer>& orderer)
{
    const std::unique_lock<std::mutex> lock = Settled();
    m_orderer = orderer ? orderer : PresetOrderer::Create(std::vector<std::string>());
    Arrange(m_data);
}

PresetStorage::PresetGroup PresetStorage::GetTagGroup(const std::string& tag)
{
    if (StartsWith(tag, IPreset::DEVICE_TAG_PREFIX))
        return PresetGroupDevice;
    if (StartsWith(tag, IPreset::IMAGE_TAG_PREFIX))
        return PresetGroupImages;
    if (StartsWith(tag, IPreset::FORMAT_TAG_PREFIX))
        return PresetGroupFormat;
    if (StartsWith(tag, IPreset::CUSTOM_TAG_PREFIX))
        return PresetGroupCustom;
    return PresetGroupNone;
}

void PresetStorage::Validate(const IPreset& preset)
{
    ValidateForm(preset);
    ValidateEncoders(preset);
}

void PresetStorage::ValidateForm(const IPreset& preset)
{
    if (preset.GetId().empty())
        throw PresetException("the preset id is empty");
    if (preset.GetName().empty())
        throw PresetException("preset \"" + preset.GetId() + "\" has no name");
    const std::vector<std::string> tags = preset.GetTags();
    if (std::none_of(tags.begin(), tags.end(), [](const std::string& t) { return GetTagGroup(t) != PresetGroupNone; }))
        throw PresetException("preset \"" + preset.GetId() + "\" has no group tag");
    const Conf::ContainerInfo* container = Conf::FindContainer(preset.GetFormat());
    if (!container)
        throw PresetException("preset \"" + preset.GetId() + "\" names the unknown container \"" + preset.GetFormat() + "\"");
    const size_t videos = preset.GetStreamIndexes(IPreset::STREAM_TYPE_VIDEO).size();
    const size_t audios = preset.GetStreamIndexes(IPreset::STREAM_TYPE_AUDIO).size();
    if (preset.GetStreamCount() == 0)
        throw PresetException("preset \"" + preset.GetId() + "\" has no stream");
    if (videos > size_t(container->maxVideo) || audios > size_t(container->maxAudio))
        throw PresetException("preset \"" + preset.GetId() + "\" has more streams than \"" + container->id + "\" takes");
    for (size_t i = 0; i < preset.GetStreamCount(); ++i) {
        try {
            ValidateStreamForm(preset.GetStream(i));
        } catch (const PresetException& e) {
            throw PresetException("preset \"" + preset.GetId() + "\": " + e.what());
        }
    }
}

void PresetStorage::ValidateEncoders(const IPreset& preset)
{
    const Conf::ContainerInfo* container = Conf::FindContainer(preset.GetFormat());
    if (!container)
        throw PresetException("preset \"" + preset.GetId() + "\" names the unknown container \"" + preset.GetFormat() + "\"");
    const AVOutputFormat* muxer = av_guess_format(container->muxer.c_str(), nullptr, nullptr);
    if (!muxer)
        throw PresetException("muxer \"" + container->muxer + "\" is not in this FFmpeg");
    for (size_t i = 0; i < preset.GetStreamCount(); ++i) {
        try {
            ValidateStreamEncoder(preset.GetStream(i), muxer);
        } catch (const PresetException& e) {
            throw PresetException("preset \"" + preset.GetId() + "\": " + e.what());
        }
    }
}

void PresetStorage::SetEncoderChecks(EncoderChecks checks)
{
    m_encodersAtLoad = checks == EncoderChecks::AtLoad;
}

bool PresetStorage::CheckEncoders()
{
    return BeginEncoderCheck()();
}

std::function<bool()> PresetStorage::BeginEncoderCheck()
{
    {
        const std::unique_lock<std::mutex> lock = Settled();
        m_checking = true;
    }
    // Shares the store with the thread that runs the rest.
    return [self = SP<PresetStorage>(this)] { return self->RunEncoderCheck(); };
}

bool PresetStorage::RunEncoderCheck()
{
    // However the check ends, the store is settled again for those who wait.
    struct Settle {
        PresetStorage& store;
        ~Settle()
        {
            {
                std::lock_guard<std::mutex> lock(store.m_mutex);
                store.m_checking = false;
            }
            store.m_settled.notify_all();
        }
    } settle{*this};
    // The loaded presets are checked without the lock, so that FFmpeg loads (its libraries, their
    // lists) on this thread without holding up those that only take the lock (FinishLoading); whoever
    // reads or changes the store meanwhile waits for the checked presets.
    std::vector<SP<const IPreset>> loaded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        FinishLocked();
        m_encodersAtLoad = true;
        loaded = m_data.loaded;
    }
    std::vector<std::string> failures(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        try {
            ValidateEncoders(*loaded[i]);
        } catch (const std::exception& e) {
            failures[i] = e.what();
            if (failures[i].empty())
                failures[i] = "the preset cannot be converted with this FFmpeg";
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing changes the store while it is checked: the loaded presets are those taken above.
    Data& data = m_data;
    std::vector<SP<const IPreset>> kept;
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (failures[i].empty()) {
            kept.push_back(loaded[i]);
            continue;
        }
        // As loading would have: the warning names the file, a user preset's file counts as skipped.
        const auto file = data.userFiles.find(loaded[i]->GetId());
        const std::string where = file != data.userFiles.end() ? file->second.utf8string() : m_standardFolder.utf8string();
        data.warnings.push_back(where + ": " + failures[i]);
        LOG(WARNING) << "Preset skipped: " << data.warnings.back();
        if (file != data.userFiles.end()) {
            data.skippedUserFiles.push_back(file->second);
            data.userFiles.erase(file);
        }
    }
    if (kept.size() == data.loaded.size())
        return false;
    data.loaded = std::move(kept);
    // A group stays while a preset of it stays or a file names it.
    std::vector<std::string> tags;
    for (const std::string& tag : data.loadedTags) {
        const bool carried = std::any_of(data.loaded.begin(), data.loaded.end(), [&](const SP<const IPreset>& p) {
            const std::vector<std::string> own = p->GetTags();
            return std::find(own.begin(), own.end(), tag) != own.end();
        });
        if (carried || data.tagNames.count(tag))
            tags.push_back(tag);
    }
    data.loadedTags = std::move(tags);
    Arrange(data);
    return true;
}

std::unique_lock<std::mutex> PresetStorage::Settled() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_settled.wait(lock, [this] { return !m_checking; });
    return lock;
}

void PresetStorage::LoadPresets()
{
    LoadPresets(m_standardFolder, m_userFolder);
}

void PresetStorage::LoadPresets(const ioPath& standardFolder, const ioPath& userFolder)
{
    if (standardFolder.empty() || !Core::DirectoryExists(standardFolder))
        BOOST_THROW_EXCEPTION(Core::IOException("The standard presets folder \"" + standardFolder.utf8string() +
                                                "\" does not exist")
                              << Core::TagFilePath(standardFolder.utf8string()));
    Data data;
    LoadFolder(standardFolder, false, data);
    if (!userFolder.empty() && Core::DirectoryExists(userFolder))
        LoadFolder(userFolder, true, data);
    Keep(std::move(data), nullptr, standardFolder, userFolder);
    const std::unique_lock<std::mutex> lock = Settled();
    LOG(INFO) << "Loaded " << m_data.presets.size() << " presets from " << standardFolder.utf8string() << " and "
              << userFolder.utf8string();
}

void PresetStorage::LoadPresets(const ioPath& standardFolder, const ioPath& userFolder, Reading reading)
{
    auto unread = std::make_unique<Unread>();
    if (reading == Reading::AtOnce || standardFolder.empty() || !Core::DirectoryExists(standardFolder) ||
        !IndexStandardFiles(standardFolder, *unread)) {
        // A folder or file that is not as usual is read at once: that load also words its faults.
        LoadPresets(standardFolder, userFolder);
        return;
    }
    // The user presets are read now: their files' faults are reported as the window opens. An id
    // is theirs unless a standard preset holds it.
    Data data;
    if (!userFolder.empty() && Core::DirectoryExists(userFolder))
        LoadFolder(userFolder, true, data, [&](const std::string& id) { return bool(StandardPreset(*unread, id)); });
    Keep(std::move(data), std::move(unread), standardFolder, userFolder);
}

void PresetStorage::Keep(Data data, std::unique_ptr<Unread> unread, const ioPath& standardFolder,
                         const ioPath& userFolder)
{
    for (const std::string& warning : data.warnings)
        LOG(WARNING) << "Preset skipped: " << warning;
    data.loadingIds.clear();

    const std::unique_lock<std::mutex> lock = Settled();
    Arrange(data);
    m_data = std::move(data);
    m_unread = std::move(unread);
    m_standardFolder = standardFolder;
    m_userFolder = userFolder;
}

void PresetStorage::FinishLoading()
{
    // A check of the encoders under way reads everything first: this need not wait for it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_checking)
        FinishLocked();
}

bool PresetStorage::IndexStandardFiles(const ioPath& folder, Unread& unread) const
{
    const QDir dir(folder.ToQString());
    const QStringList files = PresetFiles(dir);
    for (const QString& name : files) {
        Unread::File file;
        file.path = ioPath().innerFrom(dir.absoluteFilePath(name));
        try {
            file.text = Core::DataInputFile::Create(file.path);
        } catch (const std::exception&) {
            return false;
        }
        PresetFileIndex index;
        if (!PresetFileIndex::Build(file.text->GetData(), index))
            return false;
        const size_t fileIndex = unread.files.size();
        for (size_t i = 0; i < index.presets.size(); ++i) {
            if (index.presets[i].hasId)
                unread.byId[index.presets[i].id].emplace_back(fileIndex, i);
            file.presets.emplace_back();
            file.presets.back().where = std::move(index.presets[i]);
        }
        unread.files.push_back(std::move(file));
    }
    return true;
}

SP<const IPreset> PresetStorage::StandardPreset(Unread& unread, const std::string& id) const
{
    const auto places = unread.byId.find(id);
    if (places == unread.byId.end())
        return nullptr;
    // As a load of everything keeps the first preset of an id that reads and passes the checks.
    for (const auto& [fileIndex, presetIndex] : places->second) {
        const Unread::File& file = unread.files[fileIndex];
        Unread::Preset& entry = unread.files[fileIndex].presets[presetIndex];
        if (!entry.read) {
            entry.read = true;
            try {
                // The preset's text as the one element of a list: read as it is within the file.
                const std::string& text = file.text->GetData();
                std::string alone = "{\"p\": [";
                alone.append(text, entry.where.begin, entry.where.end - entry.where.begin);
                alone += "]}";
                Core::Property root;
                Core::PropertySerializer::Deserialize(root, *Core::DataInputString::Create(alone));
                SP<Conf::Preset> preset = Conf::Preset::FromProperty(std::move(root.GetChild(0)));
                ValidateForm(*preset);
                entry.encodersChecked = m_encodersAtLoad;
                if (entry.encodersChecked)
                    ValidateEncoders(*preset);
                entry.kept = preset;
            } catch (const std::exception&) {
                // Worded when the file is read whole.
            }
        }
        if (entry.kept)
            return entry.kept;
    }
    return nullptr;
}

void PresetStorage::FinishLocked() const
{
    if (!m_unread)
        return;
    const std::unique_ptr<Unread> unread = std::move(m_unread);
    Data data;
    for (const Unread::File& file : unread->files) {
        std::vector<SP<const IPreset>> readBefore;
        for (const Unread::Preset& entry : file.presets) {
            SP<const IPreset> kept = entry.kept;
            if (kept && m_encodersAtLoad && !entry.encodersChecked) {
                try {
                    ValidateEncoders(*kept);
                } catch (const std::exception&) {
                    kept = nullptr;  // read again, it gives the warning
                }
            }
            readBefore.push_back(std::move(kept));
        }
        ReadText(file.path, *file.text, false, data, nullptr, &readBefore);
    }
    for (const std::string& warning : data.warnings)
        LOG(WARNING) << "Preset skipped: " << warning;

    // The user presets follow, as a load of both folders has them.
    Data& user = m_data;
    data.loaded.insert(data.loaded.end(), user.loaded.begin(), user.loaded.end());
    for (const auto& [tag, name] : user.tagNames)
        data.tagNames.emplace(tag, name);
    for (const std::string& tag : user.loadedTags)
        if (std::find(data.loadedTags.begin(), data.loadedTags.end(), tag) == data.loadedTags.end())
            data.loadedTags.push_back(tag);
    data.userFiles = std::move(user.userFiles);
    data.warnings.insert(data.warnings.end(), user.warnings.begin(), user.warnings.end());
    data.skippedUserFiles = std::move(user.skippedUserFiles);
    data.loadingIds.clear();
    Arrange(data);
    m_data = std::move(data);
    LOG(INFO) << "Loaded " << m_data.presets.size() << " presets from " << m_standardFolder.utf8string() << " and "
              << m_userFolder.utf8string();
}

void PresetStorage::LoadFolder(const ioPath& folder, bool user, Data& data, const TakenId& taken) const
{
    const QDir dir(folder.ToQString());
    const QStringList files = PresetFiles(dir);
    for (const QString& name : files)
        LoadFile(ioPath().innerFrom(dir.absoluteFilePath(name)), user, data, taken);
}

void PresetStorage::LoadFile(const ioPath& file, bool user, Data& data, const TakenId& taken) const
{
    const size_t loadedBefore = data.loaded.size();
    SP<Core::DataInput> text;
    try {
        text = Core::DataInputFile::Create(file);
    } catch (const std::exception& e) {
        data.warnings.push_back(file.utf8string() + ": " + e.what());
    }
    if (text)
        ReadText(file, *text, user, data, taken);
    if (user && data.loaded.size() == loadedBefore)
        data.skippedUserFiles.push_back(file);
}

void PresetStorage::ReadText(const ioPath& file, const Core::DataInput& text, bool user, Data& data,
                             const TakenId& taken, const std::vector<SP<const IPreset>>* readBefore) const
{
    const std::string fileName = file.utf8string();
    Core::Property root;
    try {
        Core::PropertySerializer::Deserialize(root, text);
    } catch (const std::exception& e) {
        data.warnings.push_back(fileName + ": " + e.what());
        return;
    }
    // The presets are taken out of the tree, which is thrown away after.
    Core::Property* presets = root.IsNode() ? root.FindChild(KEY_PRESETS) : nullptr;
    if (root.GetName() != ROOT_ID || !presets || !presets->IsNode()) {
        data.warnings.push_back(fileName + ": not a preset file (no \"" + ROOT_ID + "\" with \"" + KEY_PRESETS + "\")");
        return;
    }
    if (const Core::Property* names = root.FindChild(KEY_TAG_NAMES)) {
        for (const Core::Property& name : names->GetChildren()) {
            if (!name.IsString() || name.GetName().empty())
                continue;
            data.tagNames.emplace(name.GetName(), name.GetString());
            if (std::find(data.loadedTags.begin(), data.loadedTags.end(), name.GetName()) == data.loadedTags.end() &&
                GetTagGroup(name.GetName()) != PresetGroupNone)
                data.loadedTags.push_back(name.GetName());
        }
    }
    if (user && presets->Count() > 1)
        data.warnings.push_back(fileName + ": a user preset file holds one preset; only the first is read");

    for (size_t i = 0; i < presets->Count() && !(user && i > 0); ++i) {
        SP<const IPreset> preset = readBefore && i < readBefore->size() ? (*readBefore)[i] : nullptr;
        if (!preset) {
            try {
                SP<Conf::Preset> read = Conf::Preset::FromProperty(std::move(presets->GetChild(i)));
                if (user) {
                    read->AddTag(IPreset::KEY_USER_PRESET);
                    read->RemoveTag(IPreset::IS_TEMPORARY);
                }
                ValidateForm(*read);
                if (m_encodersAtLoad)
                    ValidateEncoders(*read);
                preset = read;
            } catch (const std::exception& e) {
                data.warnings.push_back(fileName + ": preset " + std::to_string(i + 1) + ": " + e.what());
                continue;
            }
        }
        const std::string id = preset->GetId();
        if ((taken && taken(id)) || !data.loadingIds.insert(id).second) {
            data.warnings.push_back(fileName + ": preset id \"" + id + "\" is already used");
            continue;
        }
        for (const std::string& tag : preset->GetTags())
            if (GetTagGroup(tag) != PresetGroupNone &&
                std::find(data.loadedTags.begin(), data.loadedTags.end(), tag) == data.loadedTags.end())
                data.loadedTags.push_back(tag);
        if (user)
            data.userFiles[id] = file;
        data.loaded.push_back(preset);
    }
}

void PresetStorage::Arrange(Data& data) const
{
    std::vector<std::string> ids;
    // The first preset of each id, as a search of the load order finds it.
    std::unordered_map<std::string, SP<const IPreset>> byId;
    for (const auto& p : data.loaded) {
        ids.push_back(p->GetId());
        byId.emplace(ids.back(), p);
    }
    m_orderer->Sort(ids);
    data.presets.clear();
    for (const std::string& id : ids)
        if (const auto found = byId.find(id); found != byId.end())
            data.presets.push_back(found->second);
    data.tags = data.loadedTags;
    m_orderer->Sort(data.tags);
}

void PresetStorage::SavePresets(const ioPath& standardFolder, const ioPath& userFolder)
{
    if (!standardFolder.empty())
        LOG(WARNING) << "Standard presets are read-only; not written to " << standardFolder.utf8string();
    if (userFolder.empty())
        return;
    const std::unique_lock<std::mutex> lock = Settled();
    FinishLocked();
    std::map<std::string, ioPath> files;
    for (const auto& preset : m_data.presets) {
        auto known = m_data.userFiles.find(preset->GetId());
        if (known == m_data.userFiles.end())
            continue;
        ioPath file = known->second.parent_path() == userFolder ? known->second : NewUserFile(userFolder);
        WriteUserPreset(*preset, file);
        files[preset->GetId()] = file;
    }
    m_data.userFiles = files;
    m_userFolder = userFolder;
}

ioPath PresetStorage::NewUserFile(const ioPath& folder) const
{
    // Named by time and a random part, never by the preset's name or id: sorts by creation.
    const QString name = QStringLiteral("user-%1-%2.json")
                             .arg(QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmsszzz"))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    return folder / ioPath().innerFrom(name);
}

void PresetStorage::WriteUserPreset(const IPreset& preset, const ioPath& file) const
{
    const QString folder = file.parent_path().ToQString();
    if (!QDir().mkpath(folder))
        BOOST_THROW_EXCEPTION(Core::IOException("Can not create the user presets folder \"" + folder.toStdString() + "\"")
                              << Core::TagFilePath(folder.toStdString()));
    Core::Property root(ROOT_ID);
    Core::Property names(KEY_TAG_NAMES);
    for (const std::string& tag : preset.GetTags()) {
        auto it = m_data.tagNames.find(tag);
        if (GetTagGroup(tag) == PresetGroupCustom && it != m_data.tagNames.end())
            names.SetChildT(tag, it->second);
    }
    root.SetChild(names);
    Core::Property list(KEY_PRESETS);
    list.SetArrayType();
    const auto* own = dynamic_cast<const Conf::Preset*>(&preset);
    Core::Property node = own ? own->ToProperty() : Core::Property();
    if (!own) {
        SP<Conf::Preset> copy = Conf::Preset::Create(preset.GetId(), preset.GetName(), "");
        node = copy->ToProperty();
        node.SetChild(preset.GetDescription());
        Core::Property tags("tags");
        tags.SetArrayType();
        for (const std::string& tag : preset.GetTags())
            tags.Add(Core::Property("", tag));
        node.SetChild(tags);
    }
    list.Add(node);
    root.SetChild(list);

    const std::string text = Core::PropertySerializer::ToString(root, true);
    QSaveFile out(file.ToQString());
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !out.commit())
        BOOST_THROW_EXCEPTION(Core::IOException("Can not write the user preset file \"" + file.utf8string() +
                                                "\": " + out.errorString().toStdString())
                              << Core::TagFilePath(file.utf8string()));
}

std::vector<SP<const IPreset>> PresetStorage::GetPresets() const
{
    const std::unique_lock<std::mutex> lock = Settled();
    FinishLocked();
    return m_data.presets;
}

SP<const IPreset> PresetStorage::GetPreset(const std::string& id) const
{
    const std::unique_lock<std::mutex> lock = Settled();
    // The standard presets come first in a load: one of them holds the id before a user preset can.
    if (m_unread)
        if (SP<const IPreset> preset = StandardPreset(*m_unread, id))
            return preset;
    for (const auto& p : m_data.presets)
        if (p->GetId() == id)
            return p;
    return SP<const IPreset>();
}

std::vector<SP<const IPreset>> PresetStorage::GetPresetsByTag(const std::string& tag) const
{
    std::vector<SP<const IPreset>> out;
    GetPresetsByTag(tag, out);
    return out;
}

void PresetStorage::GetPresetsByTag(const std::string& tag, std::vector<SP<const IPreset>>& out) const
{
    out.clear();
    const std::unique_lock<std::mutex> lock = Settled();
    if (!m_unread) {
        for (const auto& p : m_data.presets)
            if (p->HasTag(tag))
                out.push_back(p);
        return;
    }
    // The presets of the tag in load order, standard ones first, then in store order: the orderer's
    // sort is stable, so this is the order the store gives them after a load of everything.
    for (const Unread::File& file : m_unread->files)
        for (const Unread::Preset& entry : file.presets) {
            const std::vector<std::string>& tags = entry.where.tags;
            if (!entry.where.hasId || std::find(tags.begin(), tags.end(), tag) == tags.end())
                continue;
            const SP<const IPreset> preset = StandardPreset(*m_unread, entry.where.id);
            if (preset && preset == entry.kept && preset->HasTag(tag))
                out.push_back(preset);
        }
    for (const auto& p : m_data.loaded)
        if (p->HasTag(tag))
            out.push_back(p);
    std::vector<std::string> ids;
    std::unordered_map<std::string, SP<const IPreset>> byId;
    for (const auto& p : out) {
        ids.push_back(p->GetId());
        byId.emplace(ids.back(), p);
    }
    m_orderer->Sort(ids);
    out.clear();
    for (const std::string& id : ids)
        out.push_back(byId[id]);
}

bool PresetStorage::HasGroupPresets(PresetGroup group) const
{
    auto ofGroup = [group](const std::string& tag) { return GetTagGroup(tag) == group; };
    auto carries = [&](const SP<const IPreset>& preset) {
        const std::vector<std::string> tags = preset->GetTags();
        return std::any_of(tags.begin(), tags.end(), ofGroup);
    };
    const std::unique_lock<std::mutex> lock = Settled();
    if (std::any_of(m_data.loaded.begin(), m_data.loaded.end(), carries))
        return true;
    if (!m_unread)
        return false;
    for (const Unread::File& file : m_unread->files)
        for (const Unread::Preset& entry : file.presets) {
            const std::vector<std::string>& tags = entry.where.tags;
            if (!entry.where.hasId || std::none_of(tags.begin(), tags.end(), ofGroup))
                continue;
            const SP<const IPreset> preset = StandardPreset(*m_unread, entry.where.id);
            if (preset && preset == entry.kept && carries(preset))
                return true;
        }
    return false;
}

std::vector<std::string> PresetStorage::GetGroupTags(PresetGroup group) const
{
    std::vector<std::string> tags;
    const std::unique_lock<std::mutex> lock = Settled();
    FinishLocked();
    for (const std::string& tag : m_data.tags)
        if (GetTagGroup(tag) == group)
            tags.push_back(tag);
    return tags;
}

std::string PresetStorage::LocalizedName(const SP<const IPreset>& preset) const
{
    return preset ? Translate(preset->GetName()) : std::string();
}

std::string PresetStorage::LocalizedName(const std::string& tagOrContainer) const
{
    {
        const std::unique_lock<std::mutex> lock = Settled();
        FinishLocked();
        auto it = m_data.tagNames.find(tagOrContainer);
        if (it != m_data.tagNames.end())
            return Translate(it->second);
    }
    if (tagOrContainer == DEFAULT_CUSTOM_TAG)
        return Translate(DEFAULT_CUSTOM_TAG_NAME);
    if (const Conf::ContainerInfo* container = Conf::FindContainer(tagOrContainer))
        return Translate(container->name);
    return tagOrContainer;
}

std::string PresetStorage::UserPresetName(const SP<const IPreset>& base)
{
    const std::string suffix = QCoreApplication::translate("PresetStorage", " (custom)").toUtf8().toStdString();
    if (!base)
        return QCoreApplication::translate("PresetStorage", "Custom preset").toUtf8().toStdString();
    const std::string name = Translate(base->GetName());
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name;
    return name + suffix;
}

bool PresetStorage::IsUserPreset(const std::string& id) const
{
    const std::unique_lock<std::mutex> lock = Settled();
    return m_data.userFiles.count(id) != 0;
}

std::vector<std::string> PresetStorage::GetLoadWarnings() const
{
    const std::unique_lock<std::mutex> lock = Settled();
    FinishLocked();
    return m_data.warnings;
}

std::vector<ioPath> PresetStorage::GetSkippedUserFiles() const
{
    const std::unique_lock<std::mutex> lock = Settled();
    return m_data.skippedUserFiles;
}

SP<const IPreset> PresetStorage::AddPreset(const SP<const IPreset>& preset)
{
    if (!preset)
        BOOST_THROW_EXCEPTION(PresetException("Preset can't be NULL"));
    SP<IPreset> copy = preset->Clone();
    copy->RemoveTag(IPreset::IS_TEMPORARY);
    copy->RemoveTag(IPreset::KEY_DEFAULT_PRESET);
    copy->AddTag(IPreset::KEY_USER_PRESET);
    const std::vector<std::string> tags = copy->GetTags();
    if (std::none_of(tags.begin(), tags.end(), [](const std::string& t) { return GetTagGroup(t) == PresetGroupCustom; }))
        copy->AddTag(DEFAULT_CUSTOM_TAG);

    SP<const IPreset> stored;
    {
        const std::unique_lock<std::mutex> lock = Settled();
        FinishLocked();
        auto existing = m_data.userFiles.find(copy->GetId());
        const bool replace = existing != m_data.userFiles.end();
        if (!replace)
            copy->SetId("user_" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
        Validate(*copy);
        if (m_userFolder.empty())
            BOOST_THROW_EXCEPTION(Core::IOException("The store has no user presets folder"));
        const ioPath file = replace ? existing->second : NewUserFile(m_userFolder);
        WriteUserPreset(*copy, file);

        stored = copy;
        if (replace) {
            for (auto& p : m_data.loaded)
                if (p->GetId() == copy->GetId())
                    p = stored;
        } else {
            m_data.loaded.push_back(stored);
            m_data.userFiles[copy->GetId()] = file;
        }
        for (const std::string& tag : copy->GetTags())
            if (GetTagGroup(tag) != PresetGroupNone &&
                std::find(m_data.loadedTags.begin(), m_data.loadedTags.end(), tag) == m_data.loadedTags.end())
                m_data.loadedTags.push_back(tag);
        Arrange(m_data);
    }
    // After the change is complete and without the lock: an observer may reload the store.
    m_events.PerformForEachEventHandler([stored](IPresetStorageEvent* h) { h->OnNewPreset(stored); });
    return stored;
}

bool PresetStorage::DeletePreset(const SP<const IPreset>& preset)
{
    if (!preset)
        return false;
    SP<const IPreset> deleted;
    {
        const std::unique_lock<std::mutex> lock = Settled();
        FinishLocked();
        auto file = m_data.userFiles.find(preset->GetId());
        if (file == m_data.userFiles.end()) {
            LOG(WARNING) << "Preset \"" << preset->GetId() << "\" is not a user preset and is not deleted";
            return false;
        }
        QFile f(file->second.ToQString());
        if (f.exists() && !f.remove())
            BOOST_THROW_EXCEPTION(Core::IOException("Can not delete the user preset file \"" + file->second.utf8string() +
                                                    "\": " + f.errorString().toStdString())
                                  << Core::TagFilePath(file->second.utf8string()));
        m_data.userFiles.erase(file);
        auto it = std::find_if(m_data.loaded.begin(), m_data.loaded.end(),
                               [&](const auto& p) { return p->GetId() == preset->GetId(); });
        if (it != m_data.loaded.end()) {
            deleted = *it;
            m_data.loaded.erase(it);
        }
        Arrange(m_data);
    }
    if (!deleted)
        deleted = preset;
    m_events.PerformForEachEventHandler([deleted](IPresetStorageEvent* h) { h->OnDeleteUserPreset(deleted); });
    return true;
}

} // namespace ClientAPI
} // namespace Brenic

// The preset store: the standard presets (read-only folder of catalogue files) and the user's
// presets (one file each, under generated names), in store order, with their groups and tags.
// Observers hear of an added or deleted preset after the change is complete. Reads may come
// from any thread; changes are made on one thread at a time.
#pragma once

#include "core/EventHandlerList.h"
#include "core/ioPath.h"
#include "presets/IPresetStorageEvent.h"
#include "presets/PresetOrderer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Brenic {
namespace Core {
class DataInput;
}
namespace ClientAPI {

class PresetStorage : public IRefCountable {
public:
    // The store's groups of tags. A tag's group follows from its prefix: IPreset::DEVICE_TAG_PREFIX,
    // IMAGE_TAG_PREFIX (before the format prefix), FORMAT_TAG_PREFIX, CUSTOM_TAG_PREFIX; other
    // tags (the markers) belong to no group.
    enum PresetGroup {
        PresetGroupNone = -1,
        PresetGroupDevice = 0,
        PresetGroupFormat = 1,
        PresetGroupImages = 2,
        PresetGroupCustom = 3,
    };

    // Root name of a preset file: {"presetFile": {"tagNames": {tag: name, ...}, "presets": [...]}}.
    static const std::string ROOT_ID;
    // The custom tag a user preset gets when it has none.
    static const std::string DEFAULT_CUSTOM_TAG;

    static SP<PresetStorage> Create();
    // A store whose LoadPresets() and user preset files use these folders.
    static SP<PresetStorage> Create(const ioPath& standardFolder, const ioPath& userFolder);

    void SetPresetOrderer(const SP<PresetOrderer>& orderer);
    Core::EventHandlerList<IPresetStorageEvent>& GetEventPublisher() { return m_events; }

    // Replaces the store's contents with the presets of both folders (standard files first, each
    // folder's *.json files by name). A missing standard folder throws Core::IOException and leaves
    // the store as it was; a missing user folder holds no presets. A file that cannot be read or
    // parsed, and a preset that is malformed, duplicates an id or names an encoder or container
    // this FFmpeg lacks, is skipped with a warning naming the file and the reason.
    void LoadPresets(const ioPath& standardFolder, const ioPath& userFolder);
    void LoadPresets();
    // How a load reads the standard presets: all of them at once, or (for a window that first shows
    // a few presets) the user presets at once and of the standard ones only what a question needs,
    // the rest at the first question that needs them all (or FinishLoading). Either way every
    // answer is the one a load of everything at once gives, the same preset objects included; only
    // the standard files' warnings are logged when their presets are all read.
    enum class Reading { AtOnce, WhenAsked };
    void LoadPresets(const ioPath& standardFolder, const ioPath& userFolder, Reading reading);
    // Reads what a load left to be read when asked; nothing when it has all been read.
    void FinishLoading();
    // Writes every user preset into userFolder (an empty path writes none). Standard presets are
    // never written: a non-empty standardFolder is ignored with a warning. Throws Core::IOException.
    void SavePresets(const ioPath& standardFolder, const ioPath& userFolder);

    std::vector<SP<const Conf::IPreset>> GetPresets() const;
    // Empty when unknown.
    SP<const Conf::IPreset> GetPreset(const std::string& id) const;
    std::vector<SP<const Conf::IPreset>> GetPresetsByTag(const std::string& tag) const;
    // Clears out first.
    void GetPresetsByTag(const std::string& tag, std::vector<SP<const Conf::IPreset>>& out) const;
    std::vector<std::string> GetGroupTags(PresetGroup group) const;
    static PresetGroup GetTagGroup(const std::string& tag);
    // Whether a preset carries a tag of the group.
    bool HasGroupPresets(PresetGroup group) const;

    // Display names (UTF-8): a preset's name, a tag's or container id's name.
    std::string LocalizedName(const SP<const Conf::IPreset>& preset) const;
    std::string LocalizedName(const std::string& tagOrContainer) const;
    // The name of a customised preset made from a base preset.
    static std::string UserPresetName(const SP<const Conf::IPreset>& base);

    // Stores a copy as a user preset (tagged KEY_USER_PRESET, without IS_TEMPORARY and
    // KEY_DEFAULT_PRESET, with DEFAULT_CUSTOM_TAG when it has no custom tag) and writes its file.
    // A copy whose id is a user preset's replaces it; any other id is replaced by a generated
    // one. Returns the stored preset; throws Conf::PresetException for an unusable preset and
    // Core::IOException when the file cannot be written (the store is then unchanged).
    SP<const Conf::IPreset> AddPreset(const SP<const Conf::IPreset>& preset);
    // Deletes a user preset and its file; false (nothing done) for a standard or unknown preset.
    // Throws Core::IOException when the file cannot be removed (the store is then unchanged).
    bool DeletePreset(const SP<const Conf::IPreset>& preset);
    bool IsUserPreset(const std::string& id) const;

    // The warnings of the last load, one line each ("<file>: <reason>").
    std::vector<std::string> GetLoadWarnings() const;
    // The user preset files of the last load that gave no preset (unreadable, damaged, or asking
    // for what this FFmpeg lacks). They are left as they are in the folder.
    std::vector<ioPath> GetSkippedUserFiles() const;

    // Throws Conf::PresetException when the preset cannot be converted with this FFmpeg: ValidateForm
    // (its fields, container and streams, without FFmpeg), then ValidateEncoders (its encoders and
    // muxer are this FFmpeg's and fit together).
    static void Validate(const Conf::IPreset& preset);
    static void ValidateForm(const Conf::IPreset& preset);
    static void ValidateEncoders(const Conf::IPreset& preset);

    // When loading checks the presets' encoders and muxers: as it loads them, or when CheckEncoders
    // is called (a program that shows its presets before it loads FFmpeg). A loaded preset whose form
    // is wrong is skipped either way.
    enum class EncoderChecks { AtLoad, Deferred };
    void SetEncoderChecks(EncoderChecks checks);
    // Checks the loaded presets' encoders and muxers now; a preset that fails leaves the store with
    // the warning loading would have given (a user preset's file counts as skipped) and from now on
    // loading checks them at once. Returns whether a preset left.
    bool CheckEncoders();
    // The same check in two steps, so that FFmpeg loads on another thread: from this call on, what
    // reads or changes the store (on any thread) waits until the check is through and gets the
    // checked presets. The returned function runs the check (once, on any thread, and it must run:
    // until then the store's users wait) and returns what CheckEncoders returns.
    std::function<bool()> BeginEncoderCheck();

protected:
    PresetStorage(ioPath standardFolder, ioPath userFolder);
    ~PresetStorage() override;

private:
    struct Unread;
    // Tells whether an id is taken by a standard preset not yet read.
    using TakenId = std::function<bool(const std::string&)>;

    struct Data {
        std::vector<SP<const Conf::IPreset>> loaded;   // load order
        std::vector<std::string> loadedTags;            // load order
        std::vector<SP<const Conf::IPreset>> presets;  // store order (loaded, arranged by the orderer)
        std::vector<std::string> tags;                  // store order
        std::map<std::string, std::string> tagNames;
        std::map<std::string, ioPath> userFiles;        // user preset id -> its file
        std::vector<std::string> warnings;
        std::vector<ioPath> skippedUserFiles;
        // The ids in loaded, while a load reads its files (empty afterwards).
        std::unordered_set<std::string> loadingIds;
    };

    void LoadFolder(const ioPath& folder, bool user, Data& data, const TakenId& taken = nullptr) const;
    void LoadFile(const ioPath& file, bool user, Data& data, const TakenId& taken) const;
    // Reads a file's presets into data; a preset of readBefore (by its place in the file) is taken
    // as it is instead of being read again.
    void ReadText(const ioPath& file, const Core::DataInput& text, bool user, Data& data, const TakenId& taken,
                  const std::vector<SP<const Conf::IPreset>>* readBefore = nullptr) const;
    void Arrange(Data& data) const;
    // Logs the load's warnings and makes data (and what is still unread, if any) the store's.
    void Keep(Data data, std::unique_ptr<Unread> unread, const ioPath& standardFolder, const ioPath& userFolder);
    // The standard folder's files indexed for reading when asked; false when one must be read whole.
    bool IndexStandardFiles(const ioPath& folder, Unread& unread) const;
    // With m_mutex held: the standard preset that holds the id, reading it if need be (null if none).
    SP<const Conf::IPreset> StandardPreset(Unread& unread, const std::string& id) const;
    // With m_mutex held: reads every standard preset still unread.
    void FinishLocked() const;
    void WriteUserPreset(const Conf::IPreset& preset, const ioPath& file) const;
    ioPath NewUserFile(const ioPath& folder) const;

    // With the lock: waits while a check of the encoders is under way (it does not hold the lock).
    std::unique_lock<std::mutex> Settled() const;
    bool RunEncoderCheck();

    mutable std::mutex m_mutex;
    // Set from BeginEncoderCheck until its check is through, which m_settled is told.
    bool m_checking = false;
    mutable std::condition_variable m_settled;
    std::atomic<bool> m_encodersAtLoad{true};
    // Until FinishLocked: the user presets only, as if the standard folder were empty.
    mutable Data m_data;
    // The standard presets still to be read, while a load reads them when asked.
    mutable std::unique_ptr<Unread> m_unread;
    SP<PresetOrderer> m_orderer;
    ioPath m_standardFolder;
    ioPath m_userFolder;
    Core::EventHandlerList<IPresetStorageEvent> m_events;

    template <class> friend class Brenic::RefCountImpl;
};

} // namespace ClientAPI
} // namespace Brenic

// The logic behind the preset browser: builds and loads the preset store, has the browser's lists
// filled, keeps the current preset and announces every choice as PresetConfigured, remembers the
// last used preset across runs, records the history when a conversion starts, edits custom presets
// and proposes the preset of a detected USB device.
#pragma once

#include "DeviceDetection/DeviceDetector.h"
#include "Presets/PresetGroupType.h"
#include "Presets/PresetsFiller.h"
#include "core/ioPath.h"
#include "presets/IPreset.h"
#include "presets/IPresetStorageEvent.h"
#include "presets/PresetStorage.h"

#include <QObject>

#include <exception>
#include <functional>
#include <future>

class DeviceDetectionDialog;

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QListWidgetItem;

namespace Brenic {

class PresetsWidget;

class PresetsController : public QObject, public ClientAPI::IPresetStorageEvent {
    Q_OBJECT

public:
    // Where the store reads and writes its presets.
    struct Locations {
        ioPath standardFolder;
        ioPath userFolder;
        ioPath orderFile;
        // The application's folders (Settings::StandardPresetsPath and its companions).
        static Locations Default();
    };

    // The presets read ahead of the controller's making, while the start reads its settings and
    // translations and waits for its first font: the read needs no font, no setting and no
    // translation, and shows nothing. The controller made next with the same locations, while this
    // lives, takes this read instead of reading again, and reports what the read found wrong (a
    // missing standard presets folder, user presets it skipped) as it does after a read of its own.
    // Made, taken and ended on the GUI thread, one at a time.
    class ReadAhead {
    public:
        // Reads on the calling thread, before returning.
        explicit ReadAhead(Locations locations = Locations::Default());
        // Leaves the read to the function that Aside() gives.
        struct LeftAside {};
        ReadAhead(Locations locations, LeftAside);
        ~ReadAhead();
        ReadAhead(const ReadAhead&) = delete;
        ReadAhead& operator=(const ReadAhead&) = delete;

        // The read, for a thread beside the GUI thread, at any time, also after this is gone: it
        // reads unless the read is being or has been done. The controller waits for a read that has
        // begun, and does a read that has not begun itself; the function then does nothing.
        std::function<void()> Aside() const;

    private:
        friend class PresetsController;
        struct Read;
        // Returns with the read done: waited for, or done here.
        void Finish();

        const Locations m_locations;
        // Shared with the functions Aside() gave.
        std::shared_ptr<Read> m_read;
    };

    // Builds the store and fills the browser. A missing standard presets folder is reported in an
    // error box and leaves the store empty: the program still opens, without presets. Without a
    // detector the USB bus is read through libusb and the device table from the resources, both at
    // the first detection.
    explicit PresetsController(PresetsWidget* widget, Locations locations = Locations::Default(),
                               std::unique_ptr<DeviceDetector> detector = nullptr);
    ~PresetsController() override;
    PresetsController(const PresetsController&) = delete;
    PresetsController& operator=(const PresetsController&) = delete;

    // The one store of the application (the mediator shares it with the list and the statistics).
    SP<ClientAPI::PresetStorage> GetPresetStorage() const { return m_storage; }
    // Empty until a preset is chosen. A check of the presets' encoders under way is waited for, so
    // that the preset is one that this FFmpeg converts with.
    SP<const Conf::IPreset> GetCurrentPreset();

    // Selects the preset used last (the "mp4" preset when the store no longer has it).
    void LoadLastUsedPreset();
    // Makes the current preset the newest of the recently used presets (nothing without one).
    void SaveCurrentPresetToHistory();
    // The tab command of another application: "VideoTab", "AudioTab", "PhotoTab".
    void SwitchPresetsTab(const std::string& tabId);

    // The store's observer: the lists are refilled after the store's operation has returned.
    void OnNewPreset(const SP<const Conf::IPreset>& preset) override;
    void OnDeleteUserPreset(const SP<const Conf::IPreset>& preset) override;

signals:
    // Never emitted here; the application refreshes its player on it.
    void PresetChanged();
    // A preset became current; never carries an empty preset.
    void PresetConfigured(const SP<const Conf::IPreset>& preset);
    void OnDevicesTabClicked(int tab);
    void NeedToTrackDeviceDetectClicked();
    void NeedToTrackDeviceDetected(bool found);
    // The device dialog has just been made, when a device is first offered; it is still hidden.
    void DeviceDialogBuilt(QWidget* dialog);

public slots:
    void OnConfigurePresetClicked();
    void OnCurrentPresetChanged(QListWidgetItem* item);
    void FillAllPresets();
    void OnRemoveFromFeaturedClicked(const std::string& presetId);
    void DetectDevicePreset(bool detectAnyway);

private:
    using GroupMap = PresetsFiller::GroupMap;

    void OnGroupItemActivated(QListWidgetItem* item);
    void FillSearchList();
    // Fills the page's list when the browser has made it.
    void FillPage(PresetGroupType page);
    // The store's change, after the store's own operation has returned.
    void RefreshAfterStoreChange(bool afterDeletion);
    // Makes the preset current, remembers it with the kind of list it was chosen from, announces it.
    void MakeCurrent(const SP<const Conf::IPreset>& preset, int groupType);
    std::string GetGroupForPreset(const SP<const Conf::IPreset>& preset) const;
    GroupMap GetPresetsGroup(PresetGroupType group) const;
    // A failure inside a slot: logged and shown, never passed on into Qt's event dispatch.
    void ReportFailure(const char* what, const std::exception& e);
    // A store over the locations, its presets read (or the read's failure, to report).
    static SP<ClientAPI::PresetStorage> ReadPresets(const Locations& locations, std::exception_ptr& failure);
    // Names in one box the user preset files the last load skipped that were not named before.
    void ReportSkippedUserPresets();
    // Makes the detector (unless one was given) and reads the bus and the device table, once.
    bool DetectionAvailable();
    // Takes the presets whose encoder or muxer this FFmpeg lacks out of the browser: the check runs
    // on a thread of its own (it loads FFmpeg), the browser follows in FinishEncoderCheck.
    void CheckPresetEncoders();
    // Waits for the check under way, if any, and has the browser follow its result; once. Once the
    // window has been painted, begins the check first when it still waits its turn.
    void FinishEncoderCheck();

    Locations m_locations;
    std::unique_ptr<DeviceDetector> m_detector;
    SP<ClientAPI::PresetStorage> m_storage;
    SP<const Conf::IPreset> m_currentPreset;
    std::unique_ptr<PresetsFiller> m_filler;
    PresetsWidget* m_widget = nullptr;
    // A child of the browser.
    DeviceDetectionDialog* m_deviceDialog = nullptr;
    GroupMap m_devicesGroups;
    GroupMap m_videoGroups;
    GroupMap m_audioGroups;
    GroupMap m_imagesGroups;
    GroupMap m_usersGroups;
    int m_currentPage = int(PresetGroupType::Popular);
    bool m_deviceWasDetected = false;
    // The search list needs filling before it is next shown.
    bool m_searchListStale = true;
    // False when the bus or the device table cannot be read in this run. The user's setting for
    // automatic detection stays as it is: the next run may well find both.
    bool m_detectionAvailable = true;
    bool m_detectorInitialized = false;
    // Set while the custom preset editor's result is made current: it is announced once, after.
    bool m_announceSuppressed = false;
    // The check of the presets' encoders while it runs or until the browser has followed it.
    std::future<bool> m_encoderCheck;
    // The check has been begun (it is begun once).
    bool m_encoderCheckBegun = false;
    // The skipped user preset files the user was told of (each is named once per run).
    std::set<ioPath> m_reportedSkipped;
};

} // namespace Brenic

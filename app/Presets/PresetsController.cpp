#include "Presets/PresetsController.h"

#include "Application/AfterFirstPaint.h"
#include "DeviceDetection/DeviceDetector.h"
#include "DeviceDetection/DeviceSettings.h"
#include "Presets/DeviceDetectionDialog.h"
#include "Presets/PresetFormatGroups.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsWidget.h"
#include "core/CallStack.h"
#include "core/Exception.h"
#include "engine/EngineSettings.h"
#include "engine/PresetLocations.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "presets/PresetOrderer.h"
#include "widgets/PresetDialog.h"
#include "widgets/PresetDialogSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace Brenic {

namespace {

const std::string DEFAULT_PRESET_ID = "mp4";
const std::string videoPresetTabId = "VideoTab";
const std::string audioPresetTabId = "AudioTab";
const std::string photoPresetTabId = "PhotoTab";

const Qt::WindowFlags kAlertFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

std::shared_ptr<App::ISettingsManager> SettingsStore()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

// The read ahead that the next controller may take.
PresetsController::ReadAhead* g_readAhead = nullptr;

bool SameLocations(const PresetsController::Locations& a, const PresetsController::Locations& b)
{
    return a.standardFolder == b.standardFolder && a.userFolder == b.userFolder && a.orderFile == b.orderFile;
}

} // namespace

// The read, shared by the read ahead and the functions it gave for a thread beside the GUI thread.
struct PresetsController::ReadAhead::Read {
    explicit Read(Locations where) : locations(std::move(where)) {}
    // Reads unless the read has been claimed already; true when this call read.
    bool ReadUnlessClaimed()
    {
        if (claimed.exchange(true))
            return false;
        try {
            storage = ReadPresets(locations, failure);
        } catch (...) {
            // The store could not be made: the controller that takes this read throws it, as it would
            // have thrown making the store itself.
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        doneChanged.notify_all();
        return true;
    }

    const Locations locations;
    std::atomic<bool> claimed{false};
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    SP<ClientAPI::PresetStorage> storage;
    std::exception_ptr failure;
};

PresetsController::ReadAhead::ReadAhead(Locations locations) : ReadAhead(std::move(locations), LeftAside())
{
    m_read->ReadUnlessClaimed();
}

PresetsController::ReadAhead::ReadAhead(Locations locations, LeftAside)
    : m_locations(locations), m_read(std::make_shared<Read>(std::move(locations)))
{
    g_readAhead = this;
}

PresetsController::ReadAhead::~ReadAhead()
{
    // A read not begun is not begun any more; one running ends on its own, with nobody to take it.
    m_read->claimed.exchange(true);
    if (g_readAhead == this)
        g_readAhead = nullptr;
}

std::function<void()> PresetsController::ReadAhead::Aside() const
{
    return [read = m_read] { read->ReadUnlessClaimed(); };
}

void PresetsController::ReadAhead::Finish()
{
    if (m_read->ReadUnlessClaimed())
        return;
    std::unique_lock<std::mutex> lock(m_read->mutex);
    m_read->doneChanged.wait(lock, [this] { return m_read->done; });
}

SP<ClientAPI::PresetStorage> PresetsController::ReadPresets(const Locations& locations, std::exception_ptr& failure)
{
    SP<ClientAPI::PresetStorage> storage =
        ClientAPI::PresetStorage::Create(locations.standardFolder, locations.userFolder);
    storage->SetPresetOrderer(ClientAPI::PresetOrderer::Create(locations.orderFile));
    // Checking the presets' encoders loads FFmpeg, which drawing the browser does not need: they are
    // checked once the window has been painted (CheckPresetEncoders).
    storage->SetEncoderChecks(ClientAPI::PresetStorage::EncoderChecks::Deferred);
    // The window shows a few standard presets first (the recently used and the default ones, the
    // current one): the store reads those when asked and the others once the window is painted, or
    // at once when something asks for them all before.
    try {
        storage->LoadPresets(locations.standardFolder, locations.userFolder,
                             ClientAPI::PresetStorage::Reading::WhenAsked);
    } catch (const Core::IOException&) {
        failure = std::current_exception();
    }
    // The Popular page's tiles are the default presets, in every start: they are read with the rest
    // of the read, which needs no widget and no font, rather than while the browser is filled.
    try {
        storage->GetPresetsByTag(Conf::IPreset::KEY_DEFAULT_PRESET);
    } catch (const std::exception&) {
        // The browser's fill asks again and reports what fails.
    }
    return storage;
}

PresetsController::Locations PresetsController::Locations::Default()
{
    return {Settings::StandardPresetsPath(), Settings::UserPresetsPath(), Settings::PresetsOrderFilePath()};
}

PresetsController::PresetsController(PresetsWidget* widget, Locations locations, std::unique_ptr<DeviceDetector> detector)
    : QObject(nullptr), m_locations(std::move(locations)), m_detector(std::move(detector))
{
    if (!widget)
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("The preset browser is not set")));
    std::exception_ptr failure;
    if (g_readAhead && SameLocations(g_readAhead->m_locations, m_locations)) {
        g_readAhead->Finish();
        m_storage = std::move(g_readAhead->m_read->storage);
        failure = g_readAhead->m_read->failure;
        g_readAhead = nullptr;
        if (!m_storage)
            std::rethrow_exception(failure);
    } else {
        m_storage = ReadPresets(m_locations, failure);
    }
    m_storage->GetEventPublisher().RegisterEventHandler(this);
    App::AfterFirstPaint(this, [this] {
        if (!m_encoderCheckBegun)
            CheckPresetEncoders();
    });
    App::AfterFirstPaint(this, [this] { m_storage->FinishLoading(); });
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Core::IOException& e) {
            // Without its standard presets the program still opens: the user can still add files and
            // read the error instead of facing a program that does not start.
            LOG(ERROR) << "The presets could not be loaded. Details: " << boost::diagnostic_information(e);
            App::AlertBox::Exec(1, QString(), Strings::MissingPresetsFile(), QMessageBox::NoButton, nullptr,
                                kAlertFlags);
        }
    }

    m_filler = std::make_unique<PresetsFiller>(m_storage);
    m_widget = widget;
    m_widget->Initialize(m_storage);
    // The browser makes most pages when they are first shown; each is filled then.
    connect(m_widget, &PresetsWidget::PageBuilt, this, [this](int page) {
        try {
            FillPage(PresetGroupType(page));
        } catch (const std::exception& e) {
            LOG(ERROR) << "The preset page could not be filled. Details: " << boost::diagnostic_information(e);
        }
    });
    FillAllPresets();
    // The search list (an entry for every preset) is filled when the user first searches.
    m_searchListStale = true;
    m_widget->UpdateUserPresetsTab();
    m_widget->SetLastUsedPresetsList({});
    ReportSkippedUserPresets();

    connect(m_widget, &PresetsWidget::TabIndexChanged, this, [this](int page) { m_currentPage = page; });
    connect(m_widget, &PresetsWidget::GroupItemActivated, this, &PresetsController::OnGroupItemActivated);
    connect(m_widget, &PresetsWidget::CurrentPresetChanged, this, &PresetsController::OnCurrentPresetChanged);
    connect(m_widget, &PresetsWidget::RemoveFromFeaturedClicked, this, &PresetsController::OnRemoveFromFeaturedClicked);
    connect(m_widget, &PresetsWidget::DevicesTabClicked, this, &PresetsController::OnDevicesTabClicked);
    connect(m_widget, &PresetsWidget::DeviceDetectButtonClicked, this, &PresetsController::DetectDevicePreset);
    connect(m_widget, &PresetsWidget::NeedToRefillPresets, this, [this] {
        FillAllPresets();
        m_searchListStale = true;
    });
    connect(m_widget, &PresetsWidget::SearchListNeeded, this, [this] {
        if (m_searchListStale)
            FillSearchList();
    });
}

PresetsController::~PresetsController()
{
    // The check's thread uses the controller until its result is set.
    if (m_encoderCheck.valid())
        m_encoderCheck.wait();
    m_storage->GetEventPublisher().UnregisterEventHandler(this);
    if (m_currentPreset)
        m_filler->GetHistoryManager().SaveLastUsedPreset(m_currentPreset->GetId());
}

void PresetsController::FillAllPresets()
{
    try {
        m_filler->FillFeaturedList(m_widget->GetListWidgetByGroup(PresetGroupType::Popular), {});
        for (PresetGroupType page : {PresetGroupType::Devices, PresetGroupType::Video, PresetGroupType::Audio,
                                     PresetGroupType::Images, PresetGroupType::Users})
            FillPage(page);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The preset lists could not be filled. Details: " << boost::diagnostic_information(e);
    }
}

void PresetsController::FillPage(PresetGroupType page)
{
    QListWidget* list = m_widget->BuiltListWidget(page);
    if (!list) {
        // A page not made yet is filled when it is (PageBuilt); the Users page is made at once
        // when there are user presets, for its tab shows only then.
        if (page == PresetGroupType::Users && m_filler->HasUserPresets())
            m_widget->GetListWidgetByGroup(page);
        return;
    }
    switch (page) {
    case PresetGroupType::Popular: m_filler->FillFeaturedList(list, {}); break;
    case PresetGroupType::Devices: m_filler->FillPresets(list, m_devicesGroups, page); break;
    case PresetGroupType::Video: m_filler->FillPresets(list, m_videoGroups, page, isVideoFormat); break;
    case PresetGroupType::Audio: m_filler->FillPresets(list, m_audioGroups, page, isAudioFormat); break;
    case PresetGroupType::Images: m_filler->FillPresets(list, m_imagesGroups, page); break;
    case PresetGroupType::Users: m_filler->FillPresets(list, m_usersGroups, page); break;
    default: break;
    }
}

void PresetsController::FillSearchList()
{
    m_searchListStale = false;
    try {
        m_filler->FillSearchList(m_widget->GetSearchList(), m_storage->GetPresets());
    } catch (const std::exception& e) {
        LOG(ERROR) << "The search list could not be filled. Details: " << boost::diagnostic_information(e);
    }
}

void PresetsController::OnCurrentPresetChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    const QVariant id = item->data(PresetItemIdRole);
    if (!id.isValid())
        return;
    SP<const Conf::IPreset> preset = m_storage->GetPreset(id.toString().toStdString());
    if (!preset) {
        // The engine keeps converting with the preset it has rather than with none.
        LOG(WARNING) << "The chosen preset " << id.toString().toStdString() << " is not in the store; "
                     << "the current preset stays";
        return;
    }
    const QVariant type = item->data(PresetItemGroupTypeRole);
    MakeCurrent(preset, type.isValid() ? type.toInt() : -1);
}

void PresetsController::MakeCurrent(const SP<const Conf::IPreset>& preset, int groupType)
{
    m_currentPreset = preset;
    // The id is written together with the type, so that a run that ends without a clean shutdown
    // still restores the preset its type belongs to.
    if (auto settings = SettingsStore(); settings && groupType >= 0)
        settings->SetInt(Gui::Settings::lastUsedPresetType, groupType);
    m_filler->GetHistoryManager().SaveLastUsedPreset(preset->GetId());
    if (!m_announceSuppressed)
        emit PresetConfigured(m_currentPreset);
}

void PresetsController::OnGroupItemActivated(QListWidgetItem* item)
{
    if (!item)
        return;
    const QVariant tag = item->data(PresetItemGroupTagRole);
    if (!tag.isValid())
        return;
    const GroupMap groups = GetPresetsGroup(PresetGroupType(m_currentPage));
    const auto found = groups.find(tag.toString().toStdString());
    if (found == groups.end())
        return;
    std::vector<std::string> ids = found->second;
    std::reverse(ids.begin(), ids.end());
    m_widget->ShowPresetGroup(ids, item->listWidget() ? item->listWidget()->visualItemRect(item) : QRect());
}

PresetsController::GroupMap PresetsController::GetPresetsGroup(PresetGroupType group) const
{
    switch (group) {
    case PresetGroupType::Devices: return m_devicesGroups;
    case PresetGroupType::Video: return m_videoGroups;
    case PresetGroupType::Audio: return m_audioGroups;
    case PresetGroupType::Images: return m_imagesGroups;
    default: return GroupMap();
    }
}

std::string PresetsController::GetGroupForPreset(const SP<const Conf::IPreset>& preset) const
{
    if (!preset)
        return std::string();
    for (const auto& [tag, ids] : GetPresetsGroup(PresetGroupType(m_currentPage)))
        if (std::find(ids.begin(), ids.end(), preset->GetId()) != ids.end())
            return tag;
    return std::string();
}

void PresetsController::OnConfigurePresetClicked()
{
    // The editor starts from a preset this FFmpeg converts with.
    FinishEncoderCheck();
    if (!m_currentPreset) {
        LOG(WARNING) << "No preset is chosen: there is nothing to customise";
        return;
    }
    try {
        const std::string tag = GetGroupForPreset(m_currentPreset);
        std::vector<SP<const Conf::IPreset>> presets;
        if (!tag.empty()) {
            presets = m_storage->GetPresetsByTag(tag);
        } else {
            const std::vector<std::string> tags = m_currentPreset->GetTags();
            if (tags.empty())
                BOOST_THROW_EXCEPTION(
                    AddStack(std::logic_error("Tags list is empty for preset with id " + m_currentPreset->GetId())));
            presets = m_storage->GetPresetsByTag(tags.front());
        }
        Gui::PresetDialog dialog(m_storage, presets, m_currentPreset, false, m_widget);
        if (!tag.empty())
            dialog.SetTagList({tag});
        if (dialog.exec() != QDialog::Accepted)
            return;
        const SP<const Conf::IPreset> custom = dialog.GetConvertationPreset();
        if (!custom)
            return;
        // The browser shows the new entry; the preset is announced once, the dialog's own.
        {
            m_announceSuppressed = true;
            struct Restore {
                bool& flag;
                ~Restore() { flag = false; }
            } restore{m_announceSuppressed};
            m_widget->SetCurrentPreset(custom, PresetGroupType::Users);
        }
        MakeCurrent(custom, int(PresetGroupType::Users));
    } catch (const std::exception& e) {
        ReportFailure("The preset could not be customised.", e);
    }
}

void PresetsController::OnRemoveFromFeaturedClicked(const std::string& presetId)
{
    m_filler->GetHistoryManager().DeleteFromLastUsed(presetId);
    m_filler->FillFeaturedList(m_widget->GetListWidgetByGroup(PresetGroupType::Popular), {});
}

void PresetsController::SaveCurrentPresetToHistory()
{
    // A conversion starts: its preset is a checked one.
    FinishEncoderCheck();
    if (!m_currentPreset) {
        LOG(WARNING) << "No preset is chosen: the recently used presets stay as they are";
        return;
    }
    m_filler->GetHistoryManager().AddPresetToLastUsedHistory(m_currentPreset->GetId());
    m_filler->FillFeaturedList(m_widget->GetListWidgetByGroup(PresetGroupType::Popular), {});
}

void PresetsController::LoadLastUsedPreset()
{
    const std::string id = m_filler->GetHistoryManager().GetLastUsedPreset();
    const auto settings = SettingsStore();
    const int type = settings ? settings->GetInt(Gui::Settings::lastUsedPresetType, 0) : 0;
    SP<const Conf::IPreset> preset = m_storage->GetPreset(id);
    if (!preset)
        preset = m_storage->GetPreset(DEFAULT_PRESET_ID);
    if (!preset) {
        LOG(WARNING) << "Neither the last used preset \"" << id << "\" nor \"" << DEFAULT_PRESET_ID
                     << "\" is in the store: no preset is chosen";
        return;
    }
    m_widget->SetCurrentPreset(preset, PresetGroupType(type));
}

bool PresetsController::DetectionAvailable()
{
    // The bus and the device table are read at the first detection, after the window is shown,
    // not while the program starts.
    if (!m_detectorInitialized) {
        m_detectorInitialized = true;
        if (!m_detector)
            m_detector = std::make_unique<DeviceDetector>();
        m_detectionAvailable = m_detector->Initialize();
        if (!m_detectionAvailable)
            LOG(WARNING) << "Device detection is not available in this run";
    }
    return m_detectionAvailable;
}

void PresetsController::DetectDevicePreset(bool detectAnyway)
{
    if (detectAnyway)
        emit NeedToTrackDeviceDetectClicked();
    const auto settings = SettingsStore();
    const bool automatic = settings && settings->GetBool(Settings::deviceAutoDetect, Settings::deviceAutoDetectDefault);
    const bool available = DetectionAvailable();
    if (!detectAnyway && (!automatic || !available))
        return;
    try {
        std::vector<Device> devices = m_detector->GetDevices(detectAnyway);
        // A table entry whose preset the store lacks cannot be offered.
        devices.erase(std::remove_if(devices.begin(), devices.end(),
                                     [this](const Device& device) {
                                         if (m_storage->GetPreset(device.presetID))
                                             return false;
                                         LOG(WARNING) << "Device " << device.displayName << " (" << device.vendorID << ":"
                                                      << device.productID << ") names the unknown preset "
                                                      << device.presetID;
                                         return true;
                                     }),
                      devices.end());
        if (devices.empty()) {
            LOG(INFO) << "Device detector hasn't found any devices";
            const bool shown = settings && settings->GetBool(Settings::autoDetectTooltipWasShown, false);
            if (detectAnyway || shown || m_deviceWasDetected) {
                if (detectAnyway) {
                    m_widget->ShowDeviceNotFoundTooltip();
                    emit NeedToTrackDeviceDetected(false);
                }
            } else {
                m_widget->ShowAutoDetectTooltip();
                if (settings)
                    settings->SetBool(Settings::autoDetectTooltipWasShown, true);
            }
            return;
        }
        m_deviceWasDetected = true;
        emit NeedToTrackDeviceDetected(true);
        // Made when a device is first offered, so that the program's start does not pay for it.
        if (!m_deviceDialog) {
            m_deviceDialog = new DeviceDetectionDialog(m_storage, m_widget);
            connect(m_deviceDialog, &DeviceDetectionDialog::DontShowDeviceAgain, this,
                    [this](const Device& device) { m_detector->DisableDevice(device); });
            emit DeviceDialogBuilt(m_deviceDialog);
        }
        if (m_deviceDialog->ShowDialog(devices, !detectAnyway) != QDialog::Accepted)
            return;
        m_widget->CreateDevicePresetItem(m_storage->GetPreset(m_deviceDialog->GetDevice().presetID));
    } catch (const std::exception& e) {
        ReportFailure("The device's preset could not be offered.", e);
    }
}

void PresetsController::OnNewPreset(const SP<const Conf::IPreset>&)
{
    // The store calls from inside its own operation: refill once that has returned.
    QTimer::singleShot(0, this, [this] { RefreshAfterStoreChange(false); });
}

void PresetsController::OnDeleteUserPreset(const SP<const Conf::IPreset>&)
{
    QTimer::singleShot(0, this, [this] { RefreshAfterStoreChange(true); });
}

void PresetsController::RefreshAfterStoreChange(bool afterDeletion)
{
    try {
        m_storage->SavePresets(ioPath(), m_locations.userFolder);
        m_storage->LoadPresets(m_locations.standardFolder, m_locations.userFolder);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The presets could not be reloaded. Details: " << boost::diagnostic_information(e);
    }
    FillAllPresets();
    m_searchListStale = true;
    ReportSkippedUserPresets();
    try {
        m_widget->UpdateUserPresetsTab();
        // Only the deletion of the preset in use changes the choice; any other keeps it.
        if (afterDeletion && m_currentPreset && !m_storage->GetPreset(m_currentPreset->GetId()))
            LoadLastUsedPreset();
        m_widget->SetDisplayMode(PresetsWidget::Users);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The preset browser could not follow the store's change. Details: " << boost::diagnostic_information(e);
    }
}

void PresetsController::CheckPresetEncoders()
{
    m_encoderCheckBegun = true;
    // From here on the store's users wait for the checked presets; FFmpeg loads on the check's
    // thread, while the window goes on answering.
    std::function<bool()> check = m_storage->BeginEncoderCheck();
    try {
        m_encoderCheck = std::async(std::launch::async, [this, check] {
            // Told before the result is set: the controller's end waits for the result.
            struct Tell {
                PresetsController* controller;
                ~Tell()
                {
                    QMetaObject::invokeMethod(controller, [c = controller] { c->FinishEncoderCheck(); },
                                              Qt::QueuedConnection);
                }
            } tell{this};
            return check();
        });
    } catch (const std::system_error& e) {
        // No thread to be had: checked here.
        LOG(WARNING) << "The presets' encoders are checked on the GUI thread: " << e.what();
        std::promise<bool> done;
        try {
            done.set_value(check());
        } catch (...) {
            done.set_exception(std::current_exception());
        }
        m_encoderCheck = done.get_future();
        FinishEncoderCheck();
    }
}

SP<const Conf::IPreset> PresetsController::GetCurrentPreset()
{
    FinishEncoderCheck();
    return m_currentPreset;
}

void PresetsController::FinishEncoderCheck()
{
    // Once the window has been painted a checked preset is due: a check still waiting its turn
    // is made now.
    if (!m_encoderCheckBegun && App::FirstPaintPast())
        CheckPresetEncoders();
    if (!m_encoderCheck.valid())
        return;
    bool left = false;
    try {
        left = m_encoderCheck.get();
    } catch (const std::exception& e) {
        LOG(ERROR) << "The presets' encoders could not be checked. Details: " << boost::diagnostic_information(e);
        return;
    }
    if (!left)
        return;
    // Rare: a preset asks for what this FFmpeg lacks. The browser follows as after a change of the store.
    FillAllPresets();
    m_searchListStale = true;
    ReportSkippedUserPresets();
    try {
        m_widget->UpdateUserPresetsTab();
        if (m_currentPreset && !m_storage->GetPreset(m_currentPreset->GetId()))
            LoadLastUsedPreset();
    } catch (const std::exception& e) {
        LOG(ERROR) << "The preset browser could not follow the presets' check. Details: " << boost::diagnostic_information(e);
    }
}

void PresetsController::ReportSkippedUserPresets()
{
    QStringList files;
    for (const ioPath& file : m_storage->GetSkippedUserFiles())
        if (m_reportedSkipped.insert(file).second)
            files << QDir::toNativeSeparators(file.ToQString());
    if (files.isEmpty())
        return;
    // The load has logged each file's reason; the user learns which presets are missing, and
    // that the files are still there to be mended or removed.
    const QString text =
        QCoreApplication::translate("PresetsController", "These custom presets could not be read and are not shown:") +
        "\n\n" + files.join("\n") + "\n\n" +
        QCoreApplication::translate("PresetsController", "The files are left as they are.");
    App::AlertBox::Exec(0, QString(), text, QMessageBox::Ok, nullptr, kAlertFlags);
}

void PresetsController::SwitchPresetsTab(const std::string& tabId)
{
    if (!m_widget)
        return;
    if (tabId == videoPresetTabId)
        m_widget->SetDisplayMode(PresetsWidget::Popular);
    else if (tabId == audioPresetTabId)
        m_widget->SetDisplayMode(PresetsWidget::Audio);
    else if (tabId == photoPresetTabId)
        m_widget->SetDisplayMode(PresetsWidget::Images);
}

void PresetsController::ReportFailure(const char* what, const std::exception& e)
{
    LOG(ERROR) << what << " Details: " << boost::diagnostic_information(e);
    App::AlertBox::Exec(1, QString(), QString::fromUtf8(what) + "\n" + QString::fromUtf8(e.what()), QMessageBox::Ok,
                        m_widget ? m_widget->window() : nullptr, kAlertFlags);
}

} // namespace Brenic

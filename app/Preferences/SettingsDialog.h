// The modal Preferences dialog: shows the options of the settings stores and the hardware-acceleration
// choices of the core's codec policies, and writes back what the user changed when OK is pressed.
#pragma once

#include "presets/IFormatCodecVideo.h"
#include "proc/PolicyDefault.h"

#include <QDialog>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class Ui_SettingsDialog;
class Ui_SettingsGeneralPage;
class Ui_SettingsConvertPage;
class Ui_SettingsAccelerationPage;

namespace Brenic {

namespace App {
class ISettingsManager;
}

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // How the dialog starts: filled from the stores now, or empty until the first UpdateSettings (for
    // an owner that calls it before every showing, so that making the dialog costs the start of the
    // program nothing more than its widgets).
    enum class Filling { Now, AtFirstShowing };

    explicit SettingsDialog(QWidget* parent, Filling filling = Filling::Now);
    ~SettingsDialog() override;

    // Reloads every control from the settings stores and the codec policies; the main window calls
    // it before each showing, so every showing starts from the stored values.
    void UpdateSettings();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void OnMultiCoreSupportChanged(bool state);
    void OnOverwriteChanged(bool state);
    void OnOpenFolderChanged(bool state);
    void OnPlaySoundChanged(bool state);
    void OnDetectVolumeChanged(bool state);
    void OnLosslessConversionChanged(bool state);
    void OnAutoDeinterlaceChanged(bool state);
    void OnAutoUpdateChanged(bool state);
    void OnSendStatisticsChanged(bool state);
    void OnAutoDetectChanged(bool state);
    void OnWatchFolderChanged(bool state);
    void OnOKButtonClicked();
    void EnableParallelEncoding(bool enable);
    void DisableTristateForCheckBox(QWidget* checkbox);
    void OnAccelerationStateChanged(int acceleratorType);

private:
    using AcceleratorType = Conf::IFormatCodecVideo::AcceleratorType;

    // The options as the controls show them.
    struct Choices {
        bool multiCore = false;
        bool overwrite = false;
        bool openFolder = false;
        bool playSound = false;
        bool lossless = false;
        bool detectVolume = false;
        bool autoDeinterlace = false;
        bool autoUpdate = false;
        bool sendStatistics = false;
        bool autoDetect = false;
        bool minimizeToWatchFolder = false;
        bool parallel = false;
        std::string deinterlaceMethod;
        std::string locale;
    };

    void ConnectControls();
    void LoadChoices();
    void FillLanguages();
    void ShowChoices();
    void LoadAcceleration();
    void ShowLosslessLink();
    void Save();
    void ApplyCodecPolicy();
    void CheckPolicies() const;
    // The disabled and exclusive names of both policies, to tell whether OK changed them.
    std::vector<std::set<std::string>> PolicySnapshot() const;

    std::shared_ptr<App::ISettingsManager> MainStore() const;
    std::shared_ptr<App::ISettingsManager> ProductStore() const;

    std::unique_ptr<Ui_SettingsDialog> m_ui;
    std::unique_ptr<Ui_SettingsGeneralPage> m_general;
    std::unique_ptr<Ui_SettingsConvertPage> m_convert;
    std::unique_ptr<Ui_SettingsAccelerationPage> m_acceleration;
    Proc::CodecPolicyPtr m_encoderPolicy;
    Proc::CodecPolicyPtr m_decoderPolicy;
    // Which box stands for which accelerator type, and the state each box was loaded with.
    std::map<AcceleratorType, QCheckBox*> m_acceleratorBoxes;
    std::map<AcceleratorType, Qt::CheckState> m_loadedAcceleratorStates;
    Choices m_choices;
    Choices m_loaded;
    bool m_watchFolderConfigured = false;
    bool m_watchFolderChoiceChanged = false;
    bool m_loading = false;
    bool m_nvidiaApplied = false;
    std::vector<std::set<std::string>> m_policiesBefore;
};

} // namespace Brenic

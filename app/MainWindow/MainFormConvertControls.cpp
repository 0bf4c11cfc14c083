// The main window's conversion controls: Convert, Stop, Pause, Resume, progress and remaining time,
// the row popups, the output folder, the join option and the preferences command.
#include "MainWindow/MainForm.h"

#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "Preferences/SettingsDialog.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "presets/PresetStorage.h"
#include "ui_MainForm.h"

namespace Brenic {

void MainForm::Initialize(std::shared_ptr<Transcoder> transcoder, SP<ClientAPI::PresetStorage>)
{
    m_transcoder = std::move(transcoder);
}

void MainForm::InstallExportWidgets(const QList<QWidget*>& widgets)
{
    m_exportWidgets = widgets;
}

void MainForm::DetectDevices(bool detectAnyway)
{
    emit NeedToDetectDevice(detectAnyway);
}

void MainForm::ResetProgressControls()
{
}

void MainForm::UpdateSystrayIcon(int)
{
}

void MainForm::OnConvertStartClicked()
{
    emit ConvertStartClicked();
}

void MainForm::OnConvertStopClicked()
{
    emit ConvertStopClicked();
}

void MainForm::OnConvertPauseClicked()
{
    emit ConvertPauseClicked();
}

void MainForm::OnConvertResumeClicked()
{
    emit ConvertResumeClicked();
}

void MainForm::OnTranscoderModelStatusChanged(uint status)
{
    m_converting = (status & TranscoderModel::STATUS_RUNNING) != 0;
}

void MainForm::OnTotalProgressChanged(const Progress& progress)
{
    m_lastTotalProgress = progress;
}

void MainForm::OnAllTranscodingCompleted(bool, const PathList&)
{
}

void MainForm::UpdateRemainingTime()
{
}

void MainForm::OnEffectListRequested(const std::string&, const QPersistentModelIndex&)
{
}

void MainForm::OnOutputSizeSliderRequested(const std::string&, QWidget*)
{
}

void MainForm::OnOutputPathEditorRequested(const std::string&, QWidget*)
{
}

void MainForm::OnDestinationDirectoryChanged(const QString& path, bool destinationTheSameAsInput)
{
    if (!m_transcoder)
        return;
    TranscoderModel& model = m_transcoder->GetModel();
    model.SetDestinationTheSameAsSource(destinationTheSameAsInput);
    ioPath folder;
    folder.innerFrom(path);
    model.SetDestinationDirectoryPath(folder, false);
    OnTranscoderModelStatusChanged(model.GetStatus());
}

void MainForm::OnShowPreferencesDialog()
{
    m_settingsDialog->UpdateSettings();
    if (m_settingsDialog->exec() != QDialog::Accepted)
        return;
    App::Application* app = App::Application::Instance();
    const std::shared_ptr<App::ISettingsManager> product = app ? app->GetProductSettingsManager() : nullptr;
    const std::shared_ptr<App::ILookAndFeelManager> lookAndFeel = app ? app->GetLookAndFeel() : nullptr;
    if (product && lookAndFeel) {
        const std::string locale =
            product->GetString(App::ILookAndFeelManager::locale, App::ILookAndFeelManager::localeDefault);
        if (locale != lookAndFeel->GetCurrentLocale())
            lookAndFeel->SetLocale(locale);
    }
    emit SettingsChanged();
}

void MainForm::OnUpdateJoinState(bool)
{
}

} // namespace Brenic

// The main window's conversion controls: Convert, Stop, Pause, Resume, progress and remaining time,
// the row popups, the output folder, the join option and the preferences command.
#include "MainWindow/MainForm.h"

#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "engine/Transcoder.h"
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

void MainForm::OnTranscoderModelStatusChanged(uint)
{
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

void MainForm::OnDestinationDirectoryChanged(const QString&, bool)
{
}

void MainForm::OnShowPreferencesDialog()
{
}

void MainForm::OnUpdateJoinState(bool)
{
}

} // namespace Brenic

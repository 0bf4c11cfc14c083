// Starting, pausing, resuming and stopping a conversion run, and what its end does: the sound,
// statistics, showing the output folders, the scheduled shut-down or hibernation, export.
#include "Mediators/TranscoderMediator.h"

#include "Effect/EffectController.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "Mediators/DestinationDirectoryMediator.h"
#include "Mediators/EffectMediator.h"
#include "Presets/PresetsController.h"
#include "Statistics/StatisticsHandler.h"
#include "WatchFolder/WatchFolder.h"
#include "core/FileUtils.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/LinkText.h"
#include "framework/ISettingsManager.h"

#include <QCoreApplication>
#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Brenic {

namespace {
const char* const CONTEXT = "TranscoderMediator";
const char* const SUCCESS_SOUND = ":/Sounds/TranscodingSuccess.wav";
const char* const ERROR_SOUND = ":/Sounds/TranscodingError.wav";
// Stands for the support page's address, put in after the text's own placeholder is filled (an
// address may hold "%" sequences of its own).
const char* const SUPPORT_PAGE_TOKEN = "@support-page@";

QString Tr(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}
} // namespace

QString TranscoderMediator::GeneralStartFailureMessage() const
{
    // The link leads to the product's page on reporting problems; without one the words stay as text.
    const QString link = QString("<a href='%1' style=\"%2\">Reelsmith support</a>").arg(SUPPORT_PAGE_TOKEN, "%1");
    QString message = Tr("Could not start conversion: unknown error occured. Contact ") + link + Tr(", please.");
    const QString style = qApp ? qApp->property("linkStyle").toString() : QString();
    message = message.arg(style.toHtmlEscaped());
    const App::Application* app = App::Application::Instance();
    message.replace(SUPPORT_PAGE_TOKEN, (app ? app->GetUrl(CONTACT_SUPPORT_menu) : QString()).toHtmlEscaped());
    return App::WithoutEmptyLinks(message);
}

void TranscoderMediator::OnConvertStartClicked()
{
    // A run started before the window was painted (a test's, a script's) finds it all in place.
    SetUpForLaterSteps();
    m_listModel->SelectAllItems(true);
    if (m_effectMediator && m_effectMediator->GetEffectController() &&
        !m_effectMediator->GetEffectController()->FlushEffects())
        return;
    if (!m_exportManager.RecheckModules())
        return;
    if (!m_destinationMediator->CreateDestinationDirectory())
        return;
    m_destinationMediator->SaveCurrentDestinationDirectory();
    m_presetsController->SaveCurrentPresetToHistory();

    QString message = GeneralStartFailureMessage();
    bool richText = true;
    bool started = false;
    if (m_transcoder->ReadyToStart()) {
        m_transcoder->SetMaxParallelJobs(
            m_settings ? m_settings->GetInt(Settings::simultaneousConversions, Settings::simultaneousConversionsDefault)
                       : Settings::simultaneousConversionsDefault);
        // Read as the run plans its outputs' names.
        m_transcoder->GetModel().SetOverwriteExistingFilesEnabled(
            m_settings ? m_settings->GetBool(Settings::overWriteExistingFiles, Settings::overWriteExistingFilesDefault)
                       : Settings::overWriteExistingFilesDefault);
        try {
            m_transcoder->Start();
            started = true;
        } catch (const std::exception& e) {
            LOG(ERROR) << "Exception has been caught while starting conversion. Details: "
                       << boost::diagnostic_information(e);
            if (m_transcoder->GetModel().GetSelectedItemCount() == 0) {
                message = Tr("Could not start conversion: there are no files to be converted.");
                richText = false;
            }
        }
    }
    if (!started) {
        // The window's error box shows plain text; the general message carries the support link.
        if (richText)
            App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, &m_mainWindow,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::Ok, Qt::RichText);
        else
            m_mainWindow.ShowErrorBox(QString(), message);
    }
    m_pauseCount = 0;
    // Only a run that started counts as a conversion start.
    if (started)
        m_statisticsHandler->TrackConvertStarted(WatchFolderOn());
}

void TranscoderMediator::OnConvertStopClicked()
{
    m_transcoder->Stop();
    m_statisticsHandler->TrackStatOnAllTranscodingFinished(m_pauseCount);
}

void TranscoderMediator::OnConvertPauseClicked()
{
    m_transcoder->Pause();
    ++m_pauseCount;
}

void TranscoderMediator::OnConvertResumeClicked()
{
    m_transcoder->Resume();
}

void TranscoderMediator::OnQuit()
{
    m_statisticsHandler->TrackStatOnAllTranscodingFinished(m_pauseCount);
}

void TranscoderMediator::OnWhenCompleteModeChanged(WhenCompleteMode mode)
{
    switch (mode) {
    case WHEN_COMPLETE_SHUT_DOWN:
        m_whenCompleteAction = [this] { return m_systemActions.turnOffSystem && m_systemActions.turnOffSystem(); };
        m_whenCompleteMode = mode;
        break;
    case WHEN_COMPLETE_HIBERNATE:
        m_whenCompleteAction = [this] { return m_systemActions.hibernateSystem && m_systemActions.hibernateSystem(); };
        m_whenCompleteMode = mode;
        break;
    case WHEN_COMPLETE_DO_NOTHING:
        m_whenCompleteAction = nullptr;
        m_whenCompleteMode = mode;
        break;
    default:
        break;
    }
    m_statisticsHandler->SetAfterConversionMode(mode);
}

void TranscoderMediator::OnTranscodingTaskComplete(const std::string& uid)
{
    // Nothing is exported while the computer is about to go off.
    if (m_whenCompleteAction)
        return;
    const TranscoderModel& model = m_transcoder->GetModel();
    if (model.GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_FINISHED ||
        model.GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS)
        m_exportManager.ExportFile(uid);
}

void TranscoderMediator::OnAllTranscodingCompleted(bool isSuccess, const PathList& lstPathConvertedItems)
{
    const bool watchFolder = WatchFolderOn();
    const bool openFolders =
        !watchFolder && m_settings &&
        m_settings->GetBool(Settings::openFoldersAfterConversion, Settings::openFoldersAfterConversionDefault);
    const bool playSound =
        !watchFolder && m_settings &&
        m_settings->GetBool(Settings::playSoundAfterConversion, Settings::playSoundAfterConversionDefault);
    if (playSound && m_systemActions.playSound)
        m_systemActions.playSound(isSuccess ? SUCCESS_SOUND : ERROR_SOUND);

    m_statisticsHandler->TrackStatOnAllTranscodingFinished(m_pauseCount);
    m_pauseCount = 0;

    if (openFolders && isSuccess && m_systemActions.exploreFile)
        for (const auto& [folder, files] : Core::MakeDirectoryToFileListMap(lstPathConvertedItems))
            m_systemActions.exploreFile(folder, files);

    if (m_whenCompleteAction && isSuccess && !watchFolder)
        RunWhenCompleteAction();
    else
        m_exportManager.Flush();
}

void TranscoderMediator::RunWhenCompleteAction()
{
    if (m_whenCompleteAction())
        return;
    // The user left the computer expecting it to go off: say that it did not. The action stays
    // scheduled for the next run.
    const bool shutDown = m_whenCompleteMode == WHEN_COMPLETE_SHUT_DOWN;
    LOG(ERROR) << (shutDown ? "The scheduled shut-down" : "The scheduled hibernation")
               << " after the conversion was refused";
    m_mainWindow.ShowErrorBox(QString(), shutDown ? Tr("The computer could not be shut down after the conversion.")
                                                  : Tr("The computer could not be hibernated after the conversion."));
}

void TranscoderMediator::OnAllTranscodingAborted(const PathList&)
{
    m_exportManager.Flush();
}

void TranscoderMediator::OnExported(std::string moduleName, bool success, ExportParameters moduleParameters)
{
    m_statisticsHandler->TrackExport(moduleName, success, moduleParameters);
}

} // namespace Brenic

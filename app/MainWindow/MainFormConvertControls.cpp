// The main window's conversion controls: Convert, Stop, Pause, Resume, the idle and running states
// from the engine model's status bits, progress, remaining time and the tray's progress picture,
// the end of a run, the upload menu, the row popups, the output folder, the join option and the
// preferences command.
#include "MainWindow/MainForm.h"

#include "Application/ConverterApplication.h"
#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "List/DragDropListView.h"
#include "MainWindow/MinimizePanelButton.h"
#include "MainWindow/TrayProgressPicture.h"
#include "Preferences/SettingsDialog.h"
#include "Presets/OutputPathEditor.h"
#include "Presets/OutputSizeSlider.h"
#include "Presets/PresetsWidget.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ConfirmationAlertBox.h"
#include "framework/ICustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "presets/PresetStorage.h"
#include "ui_MainForm.h"
#include "ui_MainFormConversionPage.h"
#include "util/FormatDuration.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <glog/logging.h>

namespace Brenic {

namespace {

// Turns the engine model's status bits and progress into the look of the window, and the user's
// clicks into signals. Each click handler adjusts the controls and emits; the engine is not called
// from there, and its answer comes back through OnTranscoderModelStatusChanged, which works out
// the idle or running look from the bits alone. Initialize has to supply the engine before the row
// popups or the output folder do anything, since those handlers return without one. The popups and
// the preferences dialog are built at first use and kept in members. m_converting, m_totalPercent
// and m_lastTotalProgress carry state between handlers, the menu code included.
constexpr Qt::WindowFlags ALERT_FLAGS = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// The cursor goes with the enabled state: the start of a run passes an arrow, while a stop request
// passes a wait cursor to show that the click was taken.
void Enable(QWidget* widget, bool enabled, Qt::CursorShape cursor)
{
    widget->setEnabled(enabled);
    widget->setCursor(cursor);
}

// Without an application object the answer is "do nothing", so the start of a run then asks no
// question about uploading.
WhenCompleteMode CurrentWhenCompleteMode()
{
    const ConverterApplication* app = ConverterApplication::Instance();
    return app ? app->GetCurrentWhenCompleteMode() : WHEN_COMPLETE_DO_NOTHING;
}

// Shows an export module's widget in the upload menu without taking it over: the module keeps
// its widget when the menu is cleared or rebuilt (a default widget would be deleted with the action).
class BorrowedWidgetAction : public QWidgetAction {
public:
    BorrowedWidgetAction(QWidget* widget, QObject* parent) : QWidgetAction(parent), m_widget(widget) {}

protected:
    // The module has one widget and no copy is made, so it moves to whichever container asks last.
    // If the module has already deleted it, null is returned and the action has no widget to show.
    QWidget* createWidget(QWidget* parent) override
    {
        if (m_widget)
            m_widget->setParent(parent);
        return m_widget;
    }
    // The base class would delete the widget here. Taking its parent away keeps the closing menu
    // from destroying it as a child; it is hidden because a widget without a parent is a window of
    // its own.
    void deleteWidget(QWidget* widget) override
    {
        if (widget) {
            widget->hide();
            widget->setParent(nullptr);
        }
    }

private:
    // The module owns the widget and may delete it first; the QPointer then turns null by itself,
    // which createWidget tests for.
    QPointer<QWidget> m_widget;
};

// The upload option of an export widget: the widget itself when it is a check box, else the first
// check box below it.
const QCheckBox* UploadBox(const QWidget* widget)
{
    // The cast of a null widget gives null too, so a null entry falls through to the last line and
    // yields no box.
    if (const auto* box = qobject_cast<const QCheckBox*>(widget))
        return box;
    return widget ? widget->findChild<QCheckBox*>() : nullptr;
}

// Just below and right of the requester's bottom-right corner, in global coordinates.
QPoint PopupAnchor(const QWidget& window, const QWidget& requester)
{
    // The requester must be a descendant of the window, as mapTo demands. A button of 80 x 24 at
    // (500, 300) in a window whose content starts at (100, 50) on the screen gives (580, 324),
    // then (680, 374).
    return window.mapToGlobal(requester.mapTo(&window, QPoint(requester.width(), requester.height())));
}

} // namespace

// Can be called again with another engine: whatever was built on the previous model's reference is
// dropped and made anew, while the widgets of the window itself stay.
void MainForm::Initialize(std::shared_ptr<Transcoder> transcoder, SP<ClientAPI::PresetStorage> presetStorage)
{
    m_transcoder = std::move(transcoder);
    if (!m_transcoder)
        return;
    TranscoderModel& model = m_transcoder->GetModel();
    // Emptied first, because make_unique builds the new reporter before the assignment destroys
    // the old one, and for that moment two reporters would exist.
    m_errorReporter.reset();
    m_errorReporter = std::make_unique<TranscoderModelGuiErrorReporter>(
        model, std::vector<Proc::TranscodingErrors>{Proc::TE_ALL_DECODERS_DISABLED, Proc::TE_ALL_ENCODERS_DISABLED});

    // The output popups of the previous model go; the new model's are built when first asked for.
    delete m_outputSizeSlider;
    // Null is what the request handlers test to decide whether to build, so a deleted popup must
    // not leave its address here.
    m_outputSizeSlider = nullptr;
    delete m_outputPathEditor;
    m_outputPathEditor = nullptr;
    m_presetStorage = std::move(presetStorage);

    m_ui->files->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shows the new model's present state at once instead of waiting for its next status change.
    OnTranscoderModelStatusChanged(model.GetStatus());
}

void MainForm::InstallExportWidgets(const QList<QWidget*>& widgets)
{
    // Removing the old actions hands their widgets back through BorrowedWidgetAction::deleteWidget
    // before the new list goes in. The new actions have the menu as parent, so the next clear
    // deletes them.
    m_uploadToMenu->clear();
    m_ui->uploadToButton->setMenu(m_uploadToMenu);
    // These are plain pointers which OnConvertStartClicked walks later, so a new list has to be
    // installed before a module deletes its widget.
    m_exportWidgets = widgets;
    for (QWidget* widget : widgets)
        m_uploadToMenu->addAction(new BorrowedWidgetAction(widget, m_uploadToMenu));
}

void MainForm::DetectDevices(bool detectAnyway)
{
    emit NeedToDetectDevice(detectAnyway);
}

// The two remaining time labels stay hidden until UpdateRemainingTime has at least one second to
// show, so a new run does not begin with the last run's time.
void MainForm::ResetProgressControls()
{
    Ui_MainFormConversionPage& page = ConversionPage();
    page.progressBar->setValue(0);
    m_percentText = "0%";
    page.totalProgressLabel->setText(m_percentText);
    page.remainingTimeLabel->hide();
    page.remainingTimeTextLabel->hide();
}

void MainForm::UpdateSystrayIcon(int percent)
{
    if (!IsTrayIconShown())
        return;
    m_trayIcon->setIcon(DrawTrayProgress(windowIcon().pixmap(32, 32, QIcon::Normal, QIcon::Off), percent));
    // In watch folder mode 0 and 100 mean waiting between runs, so the tip names the mode; at 37
    // it reads "Total progress: 37%" in either mode.
    if (m_watchFolderMode && (percent == 0 || percent == 100))
        m_trayIcon->setToolTip(tr("Watch Folder"));
    else
        m_trayIcon->setToolTip(tr("Total progress: %1%").arg(percent));
}

// Asks first, then prepares the page, then emits. A cancelled question leaves before a single
// control has changed.
void MainForm::OnConvertStartClicked()
{
    bool uploading = false;
    for (QWidget* widget : m_exportWidgets) {
        const QCheckBox* box = UploadBox(widget);
        if (box && box->isChecked()) {
            uploading = true;
            break;
        }
    }
    const WhenCompleteMode mode = CurrentWhenCompleteMode();
    // Uploading would need the computer after the run ends, hence the check for these two modes.
    // One ticked upload box is enough, and the loop above stops at it.
    if (uploading && (mode == WHEN_COMPLETE_SHUT_DOWN || mode == WHEN_COMPLETE_HIBERNATE)) {
        if (m_watchFolderMode) {
            // The window is hidden: a question would stall every unattended conversion.
            LOG(INFO) << "Uploading stays off for this run: the computer shuts down or hibernates after it";
        } else {
            App::ConfirmationAlertBox box(
                m_settings, 2, QString(),
                tr("The web uploading options will be disabled, as your computer is scheduled to shut down or "
                   "hibernate after conversion. You can cancel scheduling in the Convert menu."),
                QMessageBox::Ok | QMessageBox::Cancel, this, ALERT_FLAGS);
            box.setObjectName("confirmDialogBeforeConvert");
            box.SetConfirmationId("dont_ask_for_inavailable_export");
            box.SetConfirmationText(tr("Don't show again"));
            if (box.Exec() != QMessageBox::Ok)
                return;
        }
    }
    ResetProgressControls();
    Ui_MainFormConversionPage& page = ConversionPage();
    // The last run may have been stopped while paused, with Resume and the paused label still
    // showing, so the running look is set in full here.
    page.resume->hide();
    page.pause->show();
    page.pausedLabel->hide();
    page.progressLabel->show();
    // Undoes the disabled state and wait cursor which OnConvertStopClicked leaves on the three
    // buttons.
    Enable(page.stop, true, Qt::ArrowCursor);
    Enable(page.pause, true, Qt::ArrowCursor);
    // Comes after the button is enabled, since a disabled widget does not accept the focus.
    page.pause->setFocus(Qt::OtherFocusReason);
    Enable(page.resume, true, Qt::ArrowCursor);
    emit ConvertStartClicked();
}

// Whether to ask is a stored setting; without a settings store the built-in default decides.
void MainForm::OnConvertStopClicked()
{
    const bool ask = m_settings ? m_settings->GetBool(Settings::confirmTrancodingCancel,
                                                      Settings::confirmTrancodingCancelDefault)
                                : Settings::confirmTrancodingCancelDefault;
    if (ask) {
        App::AlertBox box(2, QString(), tr("Are you sure you want to cancel conversion?"),
                          QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, this, ALERT_FLAGS);
        box.SetButtonText(QMessageBox::YesToAll, tr("&Always Yes"));
        const QMessageBox::StandardButton answer = box.Exec();
        // This answer stops the conversion and also switches the question off for later runs.
        // Without a settings store it counts as a plain Yes.
        if (answer == QMessageBox::YesToAll) {
            if (m_settings)
                m_settings->SetBool(Settings::confirmTrancodingCancel, false);
        } else if (answer != QMessageBox::Yes) {
            // No, or any answer other than the two kinds of Yes, leaves the run and its buttons as
            // they are.
            return;
        }
    }
    // Emitted before the buttons are disabled: a status change handled during the signal, with the
    // engine still running, enables Stop again, and the lines below then have the last word.
    emit ConvertStopClicked();
    Ui_MainFormConversionPage& page = ConversionPage();
    Enable(page.stop, false, Qt::WaitCursor);
    Enable(page.pause, false, Qt::WaitCursor);
    Enable(page.resume, false, Qt::WaitCursor);
}

// Swaps the Pause and Resume pair and their labels at once, without waiting for the engine.
// OnConvertResumeClicked is the exact reverse, so a control added to one belongs in the other.
void MainForm::OnConvertPauseClicked()
{
    Ui_MainFormConversionPage& page = ConversionPage();
    page.pause->hide();
    page.resume->show();
    page.progressLabel->hide();
    page.pausedLabel->show();
    page.resume->setFocus(Qt::OtherFocusReason);
    emit ConvertPauseClicked();
}

void MainForm::OnConvertResumeClicked()
{
    Ui_MainFormConversionPage& page = ConversionPage();
    page.resume->hide();
    page.pause->show();
    page.pausedLabel->hide();
    page.progressLabel->show();
    page.pause->setFocus(Qt::OtherFocusReason);
    emit ConvertResumeClicked();
}

// Derives the controls from the given bits, not from their previous state, so it can be repeated
// with the same status; Initialize and OnDestinationDirectoryChanged call it directly. With the
// running, has-items and can-start bits set, the list page shows, Stop is enabled and Convert is
// not.
void MainForm::OnTranscoderModelStatusChanged(uint status)
{
    const bool converting = (status & TranscoderModel::STATUS_RUNNING) != 0;
    // The context menu and OnItemClicked read this flag, so it is set before the signal further
    // down reaches a listener.
    m_converting = converting;
    m_statusApplied = true;
    m_ui->filePanel->setCurrentWidget((status & TranscoderModel::STATUS_HAS_ITEMS) ? m_ui->nonemptyPage
                                                                                   : m_ui->emptyPage);
    m_ui->presetsPanel->setEnabled(!converting);
    // The idle window does not build the conversion page; one built earlier follows the status.
    if (converting) {
        // Called for its effect: the page has to exist before the next line can make it current.
        ConversionPage();
        m_ui->bottomPanel->setCurrentWidget(m_conversionPage);
    } else {
        m_ui->bottomPanel->setCurrentWidget(m_ui->startPage);
    }
    const bool canStart = (status & TranscoderModel::STATUS_CAN_START) != 0 && !converting;
    m_ui->start->setEnabled(canStart);
    m_ui->actionConvert->setEnabled(canStart);
    // Tests the pointer instead of calling ConversionPage(), which would build the page for an
    // idle window.
    if (m_conversionUi)
        m_conversionUi->stop->setEnabled(converting);
    m_ui->actionStop->setEnabled(converting);
    m_ui->actionPause->setEnabled(converting && (status & TranscoderModel::STATUS_PAUSED) == 0);
    QItemSelectionModel* selection = m_ui->files->selectionModel();
    if (converting && selection)
        selection->clear();
    // Read after the clearing above, so a run that has just started counts as having no selection.
    const bool hasSelection = selection && selection->hasSelection();

    // Disabling the viewport blocks the rows and the widgets inside them, while the scroll bars,
    // which are not its children, still let the user look through a long list.
    m_ui->files->viewport()->setEnabled(!converting);
    m_ui->actionWatch_Folder->setEnabled(!converting);
    m_ui->watchFolderButton->setEnabled(!converting);
    m_ui->startPage->setEnabled(!converting);
    m_ui->addMediaButton->setEnabled(!converting);
    m_ui->settingsButton->setEnabled(!converting);
    m_ui->actionRemove->setEnabled(!converting && hasSelection);
    m_ui->actionRemove_All->setEnabled(!converting);
    if (m_minimizePanelButton)
        m_minimizePanelButton->setEnabled(!converting);

    emit BlockInterfaceSignal(converting);
    setCursor((status & TranscoderModel::STATUS_ANALYSING) ? Qt::BusyCursor : Qt::ArrowCursor);
}

void MainForm::OnTotalProgressChanged(const Progress& progress)
{
    Ui_MainFormConversionPage& page = ConversionPage();
    page.progressBar->setValue(progress.percent);
    // The tray menu reads this number when it closes, to tell whether a run is under way.
    m_totalPercent = progress.percent;
    m_percentText = tr("%1%").arg(progress.percent);
    page.totalProgressLabel->setText(m_percentText);
    page.progressBar->setToolTip(QCoreApplication::translate("MainFormClass", m_percentText.toUtf8().constData()));
    // UpdateRemainingTime is a separate call and works from this copy, so it shows the time of the
    // latest progress report.
    m_lastTotalProgress = progress;
    UpdateSystrayIcon(progress.percent);
}

// A hidden window comes back here, except in watch folder mode, where runs finish unattended.
void MainForm::OnAllTranscodingCompleted(bool isSuccess, const PathList&)
{
    if (QItemSelectionModel* selection = m_ui->files->selectionModel())
        selection->clear();
    if (!isVisible() && !m_watchFolderMode) {
        // A failure, or a window that lives in the tray, returns at full size; a success with no
        // tray icon returns minimized.
        if (!isSuccess || IsTrayIconShown())
            showNormal();
        else
            showMinimized();
        emit RestoredFromTray();
        Warning();
    }
    // Must follow the choice above, which asks whether the tray icon is shown: hidden earlier, it
    // would make a successful run return minimized instead of at normal size.
    if (IsTrayIconShown() && !m_watchFolderMode && (!m_trayMenu || !m_trayMenu->isEnabled()))
        m_trayIcon->hide();
}

void MainForm::UpdateRemainingTime()
{
    // The engine counts the remaining time in microseconds; -1 until it knows.
    m_remainingSeconds =
        m_lastTotalProgress.remaining < 0 ? -1 : (long long)(m_lastTotalProgress.remaining / 1000000);
    Ui_MainFormConversionPage& page = ConversionPage();
    // Covers both the unknown time (-1) and less than a second: 900,000 microseconds become 0 and
    // hide the labels, while 3,725,000,000 become 3725 seconds, shown as 01:02:05.
    if (m_remainingSeconds < 1) {
        page.remainingTimeLabel->hide();
        page.remainingTimeTextLabel->hide();
        return;
    }
    page.remainingTimeLabel->show();
    page.remainingTimeTextLabel->show();
    m_remainingTimeText = Util::DurationInSecondsToString(m_remainingSeconds, "HH:mm:ss");
    page.remainingTimeLabel->setText(m_remainingTimeText);
}

// The row is selected and made current before the signal goes out, so a listener that asks the
// list for its selection finds the requested row.
void MainForm::OnEffectListRequested(const std::string& itemUid, const QPersistentModelIndex& index)
{
    if (QItemSelectionModel* selection = m_ui->files->selectionModel())
        selection->select(QModelIndex(index), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    m_ui->files->setCurrentIndex(index);
    emit WidgetModelItemEffectListRequested(itemUid);
}

void MainForm::OnOutputSizeSliderRequested(const std::string& itemUid, QWidget* requester)
{
    if (itemUid.empty() || !m_transcoder || !requester)
        return;
    if (!m_outputSizeSlider) {
        m_outputSizeSlider = new OutputSizeSlider(m_transcoder->GetModel(), m_presetStorage, this);
        m_outputSizeSlider->setWindowFlags(Qt::Popup);
        m_outputSizeSlider->hide();
        emit PopupBuilt(m_outputSizeSlider);
    }
    // Once the popup has been opened, its focus proxy is the requester, and hasFocus() follows the
    // proxy: the question is then whether the requester holds the focus.
    if (m_outputSizeSlider->hasFocus()) {
        // A second click while it is open closes it.
        m_outputSizeSlider->clearFocus();
        m_outputSizeSlider->setFocusProxy(nullptr);
        return;
    }
    // The order matters: setFocus() also follows a proxy, so with the two lines swapped the focus
    // request would go to the requester.
    m_outputSizeSlider->setFocus(Qt::OtherFocusReason);
    m_outputSizeSlider->setFocusProxy(requester);
    // An item that cannot be loaded shows nothing, rather than the last item's values.
    if (!m_outputSizeSlider->SetItemUid(itemUid))
        return;
    m_outputSizeSlider->show();
    // Placed after show(), when the layout has settled the width. With the anchor at (680, 374)
    // and a width of 240 the popup goes to (440, 374), its right edge in line with the
    // requester's.
    const QPoint anchor = PopupAnchor(*this, *requester);
    m_outputSizeSlider->move(anchor.x() - m_outputSizeSlider->width(), anchor.y());
}

void MainForm::OnOutputPathEditorRequested(const std::string& itemUid, QWidget* requester)
{
    if (itemUid.empty() || !m_transcoder || !requester)
        return;
    if (!m_outputPathEditor) {
        m_outputPathEditor = new OutputPathEditor(m_transcoder->GetModel(), this);
        m_outputPathEditor->setWindowFlags(Qt::Popup);
        m_outputPathEditor->hide();
        emit PopupBuilt(m_outputPathEditor);
    }
    if (!m_outputPathEditor->SetItemUid(itemUid))
        return;
    m_outputPathEditor->show();
    const QPoint anchor = PopupAnchor(*this, *requester);
    const int width = m_outputPathEditor->width();
    // The name must match the icon's object name letter for letter. For that icon the popup is
    // centred on the anchor: with x 680 and width 300 it starts at 530, for other requesters at
    // 380.
    const int x = requester->objectName() == "joinedOutputicon" ? anchor.x() - width / 2 : anchor.x() - width;
    m_outputPathEditor->move(x, anchor.y());
}

void MainForm::OnDestinationDirectoryChanged(const QString& path, bool destinationTheSameAsInput)
{
    if (!m_transcoder)
        return;
    TranscoderModel& model = m_transcoder->GetModel();
    // Both values are handed over, so the chosen folder reaches the model even while output goes
    // beside the source files.
    model.SetDestinationTheSameAsSource(destinationTheSameAsInput);
    ioPath folder;
    folder.innerFrom(path);
    model.SetDestinationDirectoryPath(folder, false);
    // The destination can bear on whether a run may start, so the controls are brought up to date
    // at once.
    OnTranscoderModelStatusChanged(model.GetStatus());
}

SettingsDialog* MainForm::PreferencesDialog()
{
    // Made when first asked for, so that the window's start does not pay for it.
    if (!m_settingsDialog) {
        m_settingsDialog = new SettingsDialog(this, SettingsDialog::Filling::AtFirstShowing);
        if (m_customization)
            m_customization->CustomizeWidget(m_settingsDialog);
        // Sent once for each dialog built, after the customization and before the first showing.
        emit PopupBuilt(m_settingsDialog);
    }
    return m_settingsDialog;
}

void MainForm::OnShowPreferencesDialog()
{
    // Filled from the stores each time it is opened.
    PreferencesDialog();
    m_settingsDialog->UpdateSettings();
    // exec() blocks until the dialog closes; a cancelled dialog changes no language and sends no
    // signal.
    if (m_settingsDialog->exec() != QDialog::Accepted)
        return;
    App::Application* app = App::Application::Instance();
    const std::shared_ptr<App::ISettingsManager> product = app ? app->GetProductSettingsManager() : nullptr;
    const std::shared_ptr<App::ILookAndFeelManager> lookAndFeel = app ? app->GetLookAndFeel() : nullptr;
    if (product && lookAndFeel) {
        const std::string locale =
            product->GetString(App::ILookAndFeelManager::locale, App::ILookAndFeelManager::localeDefault);
        // The language is switched only when the stored one differs from the one in use, and
        // before SettingsChanged, so listeners already run under the new language.
        if (locale != lookAndFeel->GetCurrentLocale())
            lookAndFeel->SetLocale(locale);
    }
    emit SettingsChanged();
}

void MainForm::OnUpdateJoinState(bool joinPossible)
{
    // Unticked before it is disabled, since the user could not clear a ticked box that is greyed
    // out. GetFirstSelectedFile also shifts its row by this box. When joining becomes possible
    // again the box is enabled but stays unticked.
    if (!joinPossible && m_ui->joinCheckBox->isChecked())
        m_ui->joinCheckBox->setChecked(false);
    m_ui->joinCheckBox->setEnabled(joinPossible);
}

} // namespace Brenic

/*
 * Edits the watch-folder choices held in the settings store and the login item. Initialize() must
 * run once after construction, as it makes the folder chooser and the connections. Each show loads
 * the controls and remembers the notification and login choices; Apply() checks the folder, then
 * stores everything and accepts. Cancel, Escape and the window button all end in reject(), which
 * puts the remembered choices back. The count of unread log lines lives in the store, so the
 * button's text is read anew from there.
 */
#include "WatchFolder/WatchFolderSettingsDialog.h"

#include "Application/ThemeScopes.h"
#include "Presets/InGroupItem.h"
#include "Presets/PresetItemRole.h"
#include "WatchFolder/WatchFolder.h"
#include "WatchFolder/WatchFolderDirectoryMediator.h"
#include "engine/EngineSettings.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "presets/PresetStorage.h"
#include "ui_WatchFolderSettingsDialog.h"
#include "util/AutoLauncher.h"
#include "widgets/SystemTray.h"
#include "widgets/WidgetStyle.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QListWidgetItem>
#include <QPushButton>
#include <QToolTip>
#include <glog/logging.h>

namespace Brenic {

namespace {

const Qt::WindowFlags FIXED_DIALOG = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

QString Tr(const char* text)
{
    return QCoreApplication::translate("WatchFolderSettingsDialog", text);
}

// Null when there is no application object, so callers test the result and fall back to defaults
// or skip the write.
std::shared_ptr<App::ISettingsManager> Store()
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

} // namespace

WatchFolderSettingsDialog::WatchFolderSettingsDialog(QWidget* parent)
    : QDialog(parent), m_ui(new Ui_WatchFolderSettingsDialog)
{
    m_ui->setupUi(this);
    App::ApplyThemeScope(*this, ThemeScopes::WatchFolderSettings);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    // The action belongs to the browse button, which deletes it, and its trigger is passed
    // straight on as the OpenWatchFolder signal.
    m_openAction = new QAction(Tr("Open watched folder"), m_ui->browse);
    m_ui->browse->addAction(m_openAction);
    connect(m_openAction, &QAction::triggered, this, &WatchFolderSettingsDialog::OpenWatchFolder);
    // The folder is chosen through the folder dialog or the history, never typed.
    m_ui->selectedFolderBox->setEditable(false);
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Ok), "styleHint", "activeButton");
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Cancel), "styleHint", "rejectButton");
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &WatchFolderSettingsDialog::Apply);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &WatchFolderSettingsDialog::Cancel);
    RetranslateUi();
}

WatchFolderSettingsDialog::~WatchFolderSettingsDialog()
{
    // Frees only the structure of pointers; the widgets themselves are children of the dialog and
    // go with it.
    delete m_ui;
}

void WatchFolderSettingsDialog::Initialize(SP<ClientAPI::PresetStorage>, WatchFolder::WatchFolder* watchFolder,
                                           QObject* mainWindow)
{
    // The dialog serves the chooser both as the parent of its message windows and as the provider
    // of the combo box. The chooser fills that box in its constructor, so setupUi() must have run
    // before.
    m_folderMediator = new WatchFolderDirectoryMediator(*this, *this, this);
    m_mainWindow = mainWindow;
    m_watchFolder = watchFolder;
    connect(m_ui->browse, &QToolButton::clicked, m_folderMediator, &DirectoryMediator::OnDestinationBrowseClicked);
    if (m_watchFolder)
        connect(m_watchFolder, &WatchFolder::WatchFolder::LogUpdated, this, &WatchFolderSettingsDialog::OnLogUpdated);
    connect(m_ui->viewLog, &QPushButton::clicked, this, &WatchFolderSettingsDialog::OnShowLogDialog);
    // The main window is known here only as a QObject, so the signal is connected by name. The
    // test first makes sure it has such a signal, so an object without it is passed over quietly.
    if (mainWindow &&
        mainWindow->metaObject()->indexOfSignal("OnCurrentPresetChanged(QListWidgetItem*)") >= 0)
        connect(mainWindow, SIGNAL(OnCurrentPresetChanged(QListWidgetItem*)), this,
                SLOT(OnPresetItemChanged(QListWidgetItem*)));
    // This choice is written at the click, not at Apply(), which is why Restore() has to write the
    // old value back. The clicked signal does not fire for setChecked(), so loading or restoring
    // the box stores nothing through here.
    connect(m_ui->showNotificationsCheck, &QCheckBox::clicked, this, [](bool checked) {
        if (auto store = Store())
            store->SetBool(Settings::watchFolderShowTrayMessages, checked);
    });
    if (const App::Application* app = App::Application::Instance())
        if (const auto customization = app->GetCustomizationManager())
            customization->CustomizeWidget(this);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
}

void WatchFolderSettingsDialog::RetranslateUi()
{
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(Tr("Start Watching"));
    // The folder chooser's button says what it does; its menu opens the watched folder.
    m_ui->browse->setText(Tr("Browse..."));
}

void WatchFolderSettingsDialog::UpdateViewLogText()
{
    const auto store = Store();
    const int unread =
        store ? store->GetInt(Settings::watchFolderLogEntryes, Settings::watchFolderLogEntryesDefault) : 0;
    // A count of 3 gives "View Log (3)"; zero or less gives the plain text.
    m_ui->viewLog->setText(unread <= 0 ? Tr("View Log") : Tr("View Log (%1)").arg(unread));
}

void WatchFolderSettingsDialog::AddToStartup(bool wanted)
{
    const std::shared_ptr<Util::IAutoLauncher> launcher = Util::GetDefaultImplAutoLauncher();
    // Nothing is written when the login item is already as wanted, so Restore() can call this on
    // every cancel. A failure below is only logged and does not stop the caller.
    if (launcher->IsRegistered(AutoStartId) == wanted)
        return;
    if (wanted) {
        const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        // The login item starts this same executable with the watch-folder switch as its one
        // argument.
        if (!launcher->Register(AutoStartId, program,
                                {QString::fromUtf8(Settings::WatchFolderCommandLineKey.c_str())}))
            LOG(WARNING) << "The login item could not be written";
    } else if (!launcher->Remove(AutoStartId)) {
        LOG(WARNING) << "The login item could not be removed";
    }
}

QComboBox* WatchFolderSettingsDialog::GetDestinationComboBox() const
{
    return m_ui->selectedFolderBox;
}

// The caption is dropped and the box has no title. The interface makes this method const, while
// the alert needs a parent it may change, hence the cast.
void WatchFolderSettingsDialog::ShowErrorBox(const QString&, const QString& message) const
{
    App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, const_cast<WatchFolderSettingsDialog*>(this),
                        FIXED_DIALOG, QMessageBox::Ok);
}

void WatchFolderSettingsDialog::showEvent(QShowEvent* event)
{
    const auto store = Store();
    const QString folder = store ? QString::fromUtf8(store->GetString(Settings::watchFolderDirectory,
                                                                      Settings::watchFolderDirectoryDefault)
                                                         .c_str())
                                 : QString();
    // No stored folder means that watching was never set up, so Apply() will tell about the tray
    // before the first start.
    m_firstUse = folder.isEmpty();
    m_openAction->setEnabled(!folder.isEmpty());
    const bool move = store ? store->GetBool(Settings::watchFolderMoveOriginals,
                                             Settings::watchFolderMoveOriginalsDefault)
                            : Settings::watchFolderMoveOriginalsDefault;
    // These two remembered values are what Restore() goes back to, so they are read from the store
    // and the launcher, not from the check boxes.
    m_notificationsAtShow = store ? store->GetBool(Settings::watchFolderShowTrayMessages,
                                                   Settings::watchFolderShowTrayMessagesDefault)
                                  : Settings::watchFolderShowTrayMessagesDefault;
    m_autoStartAtShow = Util::GetDefaultImplAutoLauncher()->IsRegistered(AutoStartId);
    // With no stored folder, the chooser keeps the entry it already shows.
    if (!folder.isEmpty() && m_folderMediator)
        m_folderMediator->SetDestinationDirectory(folder);
    (move ? m_ui->moveOriginals : m_ui->deleteOriginals)->setChecked(true);
    m_ui->showNotificationsCheck->setChecked(m_notificationsAtShow);
    m_ui->autoStartCheck->setChecked(m_autoStartAtShow);
    UpdateViewLogText();
    RetranslateUi();
    QDialog::showEvent(event);
}

void WatchFolderSettingsDialog::Apply()
{
    const QString folder = m_folderMediator ? m_folderMediator->GetDestinationDirectory() : QString();
    if (folder.isEmpty()) {
        QToolTip::showText(m_ui->selectedFolderBox->mapToGlobal(QPoint(0, 0)), Tr("Please, enter the path to watch"));
        return;
    }
    const TranscoderModel* model = m_watchFolder ? m_watchFolder->Model() : nullptr;
    // The folder converted files go to is refused as the watched one, since the results would land
    // among the files to be converted.
    if (model && folder == model->GetDestinationDirectoryPath().ToQString()) {
        App::AlertBox::Exec(1, QString(), Tr("Invalid destination path. Can't access the specified output folder"),
                            QMessageBox::Ok, this, FIXED_DIALOG);
        return;
    }
    // Comes before anything is stored, so a folder that cannot be used leaves the dialog open and
    // the settings as they were.
    if (!m_folderMediator->CreateDestinationDirectory())
        return;
    // Without a tray the window stays open in the mode (it says so itself): nothing to warn of.
    if (m_firstUse && Gui::IsSystemTrayAvailable() &&
        App::AlertBox::Exec(2, QString(), Tr("The program in Watch Folder mode will be minimized to tray"),
                            QMessageBox::Ok | QMessageBox::Cancel, this, FIXED_DIALOG) == QMessageBox::Cancel)
        return;
    m_firstUse = false;
    // From here on no check can stop the start: the folder goes into the history, the choices into
    // the store, and the login item follows before the dialog closes.
    m_folderMediator->SaveCurrentDestinationDirectory();
    if (const auto store = Store()) {
        store->SetString(Settings::watchFolderDirectory, folder.toUtf8().toStdString());
        store->SetBool(Settings::watchFolderMoveOriginals, m_ui->moveOriginals->isChecked());
        store->SetBool(Settings::watchFolderShowTrayMessages, m_ui->showNotificationsCheck->isChecked());
    }
    AddToStartup(m_ui->autoStartCheck->isChecked());
    accept();
}

// Undoes what may have changed since the dialog was shown. The folder and the choice for originals
// need no undoing here, because only Apply() stores them.
void WatchFolderSettingsDialog::Restore()
{
    m_ui->autoStartCheck->setChecked(m_autoStartAtShow);
    m_ui->showNotificationsCheck->setChecked(m_notificationsAtShow);
    AddToStartup(m_autoStartAtShow);
    if (const auto store = Store())
        store->SetBool(Settings::watchFolderShowTrayMessages, m_notificationsAtShow);
}

// Goes through reject(), which does the restoring, so that it happens once whichever way the
// dialog is dismissed.
void WatchFolderSettingsDialog::Cancel()
{
    reject();
}

void WatchFolderSettingsDialog::reject()
{
    Restore();
    QDialog::reject();
}

void WatchFolderSettingsDialog::OnLogUpdated()
{
    // The watch folder has counted the line already.
    UpdateViewLogText();
}

void WatchFolderSettingsDialog::OnShowLogDialog()
{
    // Set to zero before the viewer is opened, so lines counted from then on are kept and show up
    // when the text is refreshed below.
    if (const auto store = Store())
        store->SetInt(Settings::watchFolderLogEntryes, 0);
    if (m_watchFolder)
        m_watchFolder->ShowLogDialog();
    UpdateViewLogText();
}

void WatchFolderSettingsDialog::OnPresetItemChanged(QListWidgetItem* item)
{
    // An item without a preset id is ignored, and the preset shown before stays.
    if (!item || !item->data(PresetItemIdRole).isValid())
        return;
    m_ui->currentPresetWidget->SetGroupItem(item);
    m_ui->currentPresetWidget->SetPresetIcon(item->data(PresetItemIconRole).value<QIcon>());
    m_ui->currentPresetWidget->ShowTooltipButton(false);
}

void WatchFolderSettingsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form's own texts come first, as RetranslateUi() then replaces some of them. The
        // action was made in code, so the form does not know it and its text is set by hand.
        m_ui->retranslateUi(this);
        m_openAction->setText(Tr("Open watched folder"));
        RetranslateUi();
    }
    QDialog::changeEvent(event);
}

} // namespace Brenic

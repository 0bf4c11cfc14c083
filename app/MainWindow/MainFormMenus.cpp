// The main window's menus: the menu bar, the settings popup, the tray menu, the context menu of the
// list and of the empty page, the "When complete" choices, the help links and the error box.
#include "MainWindow/MainForm.h"

#include "Application/ConverterApplication.h"
#include "List/DataItemWidget.h"
#include "List/DragDropListView.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AboutBoxDialog.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/HelpMeDialog.h"
#include "framework/ICustomizationManager.h"
#include "ui_MainForm.h"
#include "util/Pictures.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <glog/logging.h>

namespace Brenic {

namespace {
// Builds the window's menus and ties their commands to the same handlers and signals that the
// buttons use. The menu bar is wired once by InitMenu, the settings and tray menus can be rebuilt,
// and a context menu is made afresh for each click. Commands that act on a file find it through
// GetFirstSelectedFile, which turns the list's selection into an item uid, empty when there is
// none. Whether a command is enabled is worked out when its menu opens, from that item, the item
// count and, in the context menu, m_converting. Help commands look up their addresses by key and
// are left out when there is none.
constexpr int HIDE_TRAY_ICON_DELAY_MS = 100;
// The contact-support dialog's reason when the user asks for it from a menu.
constexpr int CONTACT_SUPPORT_REASON_MENU = 2;

// Looks the text up among the translations of the form, whose context is "MainFormClass"; tr()
// would search this class's own context instead.
QString TrForm(const char* text)
{
    return QCoreApplication::translate("MainFormClass", text);
}

// An empty result stands for "no such page", both for a missing application object and for a key
// without an address; the menu builders test for it before they offer a command.
QString LinkOf(int key)
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetUrl(static_cast<URLKeys>(key)) : QString();
}

// The conversion controls hold the same function in their own unnamed namespace, so the two
// definitions do not clash; a change to one belongs in the other.
WhenCompleteMode CurrentWhenCompleteMode()
{
    const ConverterApplication* app = ConverterApplication::Instance();
    return app ? app->GetCurrentWhenCompleteMode() : WHEN_COMPLETE_DO_NOTHING;
}
} // namespace

// To be called once per window: a second call would connect each command again, and one click
// would then run its handler twice. The languages menu must already exist.
void MainForm::InitMenu()
{
    // A source added here must be the list or a QLabel, because BuildContextMenu gives no menu for
    // other widgets. Qt sends this signal only from widgets whose context menu policy is
    // Qt::CustomContextMenu.
    for (QWidget* source : {static_cast<QWidget*>(m_ui->dragAndDropLabel), static_cast<QWidget*>(m_ui->dragHereLabel),
                            static_cast<QWidget*>(m_ui->files), static_cast<QWidget*>(m_ui->leftEmptyLabel),
                            static_cast<QWidget*>(m_ui->rightEmptyLabel)})
        connect(source, &QWidget::customContextMenuRequested, this, &MainForm::OnShowContextMenu);

    // Not the same action as actionPreferences, with an s, which is connected further down and
    // opens the dialog.
    m_ui->actionPreference->setVisible(false);
    m_ui->actionExit->setVisible(false);

    // The application menu's commands sit where Linux desktops keep them: Quit in File, the
    // help, update and About commands in Help.
    connect(m_ui->action_About_Brenic_Clip_wright, &QAction::triggered, this, &MainForm::OnAbout);
    connect(m_ui->actionHelp_mac, &QAction::triggered, this, &MainForm::OnHelpTopics);
    connect(m_ui->actionFAQ_mac, &QAction::triggered, this, &MainForm::OnFAQ);
    connect(m_ui->actionContact_support_mac, &QAction::triggered, this, &MainForm::OnContactSupport);
    connect(m_ui->actionBrenic_Forum_mac, &QAction::triggered, this, &MainForm::OnBrenicForum);
    connect(m_ui->action_Check_For_Updates_mac, &QAction::triggered, this, &MainForm::CheckForUpdatesRequested);
    connect(m_ui->action_Quit_Brenic_Clip_wright, &QAction::triggered, this, &MainForm::OnQuit);
    // A command whose page the product does not have is left out rather than opening nothing.
    m_ui->actionHelp_mac->setVisible(!LinkOf(HELP_URL_menu).isEmpty());
    m_ui->actionFAQ_mac->setVisible(!LinkOf(FAQ_URL_menu).isEmpty());
    m_ui->actionBrenic_Forum_mac->setVisible(!LinkOf(FORUM_URL_menu).isEmpty());

    // File and Edit share one refresh, run just before either opens, so their commands match the
    // selection of that moment.
    connect(m_ui->menuFile, &QMenu::aboutToShow, this, &MainForm::PrepareMenuToShow);
    connect(m_ui->actionAdd_Video, &QAction::triggered, this, &MainForm::OnAddVideoClicked);
    connect(m_ui->actionAdd_Audio, &QAction::triggered, this, &MainForm::OnAddAudioClicked);
    connect(m_ui->actionAdd_DVD, &QAction::triggered, this, &MainForm::OnAddDVDClicked);
    connect(m_ui->actionAdd_Image, &QAction::triggered, this, &MainForm::OnAddImageClicked);
    connect(m_ui->actionAdd_Folder, &QAction::triggered, this, &MainForm::OnAddFolderClicked);
    connect(m_ui->actionFile_Information, &QAction::triggered, this, &MainForm::OnFileInfoClickedInMenu);

    connect(m_ui->menuEdit, &QMenu::aboutToShow, this, &MainForm::PrepareMenuToShow);
    connect(m_ui->actionDuplicate, &QAction::triggered, this, &MainForm::DuplicateRowsTriggered);
    connect(m_ui->actionRemove, &QAction::triggered, this, &MainForm::RemoveSelectedFilesClicked);
    connect(m_ui->actionRemove_All, &QAction::triggered, this, &MainForm::RemoveAllFilesClicked);

    // These go to the slots of the conversion controls, so a menu command asks the same questions
    // before starting or stopping a run.
    connect(m_ui->actionConvert, &QAction::triggered, this, &MainForm::OnConvertStartClicked);
    connect(m_ui->actionStop, &QAction::triggered, this, &MainForm::OnConvertStopClicked);
    connect(m_ui->actionResume, &QAction::triggered, this, &MainForm::OnConvertResumeClicked);
    connect(m_ui->actionPause, &QAction::triggered, this, &MainForm::OnConvertPauseClicked);
    ConnectAfterConversionSet(m_ui->actionDoNothing, m_ui->actionShutDown, m_ui->actionDoHybernate);
    m_ui->actionResume->setVisible(false);

    connect(m_ui->actionPreferences, &QAction::triggered, this, &MainForm::OnShowPreferencesDialog);
    connect(m_ui->actionWatch_Folder, &QAction::triggered, this, &MainForm::WatchFolderSettingsClicked);
    // The languages submenu shows its icon in the settings popup only.
    connect(m_ui->menuTools, &QMenu::aboutToShow, this, [this] { m_localesMenu->setIcon(QIcon()); });
    // One languages menu sits in both the Tools menu and the settings popup, so the icon taken
    // away on opening has to be put back here for the popup.
    connect(m_ui->menuTools, &QMenu::aboutToHide, this,
            [this] { m_localesMenu->setIcon(Util::PictureIcon(":/TopPanel/languages.png")); });
    m_ui->menuTools->addMenu(m_localesMenu);

    // The window commands of the desktop.
    connect(m_ui->actionMinimize, &QAction::triggered, this, &QWidget::showMinimized);
    connect(m_ui->actionZoom, &QAction::triggered, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    // raise() alone just lifts the window above the others; activateWindow() asks for the keyboard
    // focus as well.
    connect(m_ui->actionBring_all_to_Front, &QAction::triggered, this, [this] {
        raise();
        activateWindow();
    });

    connect(m_ui->actionAbout, &QAction::triggered, this, &MainForm::OnAbout);
}

// Serves both the menu bar's ready-made actions and those of the settings popup. The group gets
// the parent of the first action, so it is destroyed together with that owner.
void MainForm::ConnectAfterConversionSet(QAction* doNothing, QAction* shutDown, QAction* hibernate)
{
    auto* group = new QActionGroup(doNothing->parent());
    group->setExclusive(true);
    const std::pair<QAction*, WhenCompleteMode> items[] = {
        {doNothing, WHEN_COMPLETE_DO_NOTHING}, {shutDown, WHEN_COMPLETE_SHUT_DOWN}, {hibernate, WHEN_COMPLETE_HIBERNATE}};
    for (const auto& item : items) {
        // An action has to be checkable before setChecked() has an effect, and the exclusive group
        // relies on it to untick the other two.
        item.first->setCheckable(true);
        group->addAction(item.first);
        const WhenCompleteMode mode = item.second;
        // triggered comes from a user's choice and not from setChecked(), so ticking the current
        // mode while the menu is built does not report a change of mode.
        connect(item.first, &QAction::triggered, this, [this, mode] { emit WhenCompleteModeChanged(mode); });
    }
}

void MainForm::AddAfterConversionMenu(QMenu* menu)
{
    menu->setIcon(Util::PictureIcon(":/TopPanel/after_conversion.png"));
    QAction* doNothing = menu->addAction(TrForm("Do nothing"));
    QAction* hibernate = menu->addAction(TrForm("Hibernate"));
    QAction* shutDown = menu->addAction(TrForm("Shut down"));
    // The menu lists Hibernate before Shut down, but the parameters run the other way round.
    // Swapped here, each of the two commands would report the other's mode.
    ConnectAfterConversionSet(doNothing, shutDown, hibernate);
    // Ticks the mode in force while the menu is being built; a value outside these three leaves
    // all of them unticked.
    switch (CurrentWhenCompleteMode()) {
    case WHEN_COMPLETE_DO_NOTHING:
        doNothing->setChecked(true);
        break;
    case WHEN_COMPLETE_SHUT_DOWN:
        shutDown->setChecked(true);
        break;
    case WHEN_COMPLETE_HIBERNATE:
        hibernate->setChecked(true);
        break;
    }
}

void MainForm::InitSettingsMenu()
{
    // Emptying first lets the menu be built again without doubled entries. The languages menu
    // survives this, since a menu does not own a submenu passed to addMenu().
    m_settingsMenu->clear();
    m_localesMenu->setIcon(Util::PictureIcon(":/TopPanel/languages.png"));

    QAction* preferences =
        m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/settings.png"), TrForm(" Preferences..."));
    connect(preferences, &QAction::triggered, this, &MainForm::OnShowPreferencesDialog);
    m_settingsMenu->addMenu(m_localesMenu);
    m_settingsMenu->addSeparator();
    // The separator below belongs to this optional entry, so leaving the entry out does not put
    // two separators in a row.
    if (!LinkOf(GET_MORE_SOFTWARE_URL_menu).isEmpty()) {
        QAction* more =
            m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/offer_order.png"), TrForm("Get More Software"));
        more->setObjectName("actionGetMoreSoftware");
        connect(more, &QAction::triggered, this, &MainForm::OnGetMore);
        m_settingsMenu->addSeparator();
    }
    if (!LinkOf(HELP_URL_menu).isEmpty()) {
        QAction* help = m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/help.png"), TrForm("Help Topics"));
        connect(help, &QAction::triggered, this, &MainForm::OnHelpTopics);
    }
    if (!LinkOf(FAQ_URL_menu).isEmpty()) {
        QAction* faq = m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/faq.png"), TrForm("FAQ"));
        connect(faq, &QAction::triggered, this, &MainForm::OnFAQ);
    }
    // Needs no address test like its neighbours, because it opens a dialog of the program and not
    // a page.
    QAction* support = m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/support.png"), TrForm("Contact support"));
    connect(support, &QAction::triggered, this, &MainForm::OnContactSupport);
    m_settingsMenu->addSeparator();
    QAction* updates = m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/update.png"), TrForm("Check for Updates"));
    connect(updates, &QAction::triggered, this, &MainForm::CheckForUpdatesRequested);
    QMenu* afterConversion = m_settingsMenu->addMenu(TrForm("When complete"));
    afterConversion->setObjectName("afterConversionMenu");
    AddAfterConversionMenu(afterConversion);
    QAction* about = m_settingsMenu->addAction(Util::PictureIcon(":/TopPanel/about.png"), TrForm("About"));
    connect(about, &QAction::triggered, this, &MainForm::OnAbout);

    // Runs after the last entry is added, so the customization sees the complete menu.
    if (m_customization)
        m_customization->CustomizeWidget(m_settingsMenu);
    m_ui->settingsButton->setMenu(m_settingsMenu);
}

void MainForm::InitTrayMenu()
{
    // Built again from the start because its entries depend on the watch folder mode. Deleting a
    // null pointer is allowed, so the first call needs no test.
    delete m_trayMenu;
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName("trayMenu");
    connect(m_trayMenu->addAction(tr("Show window")), &QAction::triggered, this, &MainForm::RestoreFromTray);
    if (!LinkOf(HELP_URL_menu).isEmpty())
        connect(m_trayMenu->addAction(tr("Help")), &QAction::triggered, this, &MainForm::OnHelpTopics);
    // The old action was deleted along with the old menu; outside watch folder mode no new one
    // replaces it, so the pointer must be cleared.
    m_watchFolderAction = nullptr;
    if (m_watchFolderMode) {
        m_watchFolderAction = m_trayMenu->addAction(tr("Open WatchFolder"));
        connect(m_watchFolderAction, &QAction::triggered, this, &MainForm::OpenWatchFolder);
    }
    connect(m_trayMenu->addAction(tr("Exit")), &QAction::triggered, this, &QWidget::close);
    connect(m_trayMenu, &QMenu::aboutToHide, this, [this] {
        const int percent = m_totalPercent;
        // At 0 or 100 no run is under way and the icon can go; at 37, for example, it stays to
        // show progress. In watch folder mode it stays in any case.
        if (IsTrayIconShown() && !m_watchFolderMode && (percent == 100 || percent == 0))
            QTimer::singleShot(HIDE_TRAY_ICON_DELAY_MS, m_trayIcon.get(), &QSystemTrayIcon::hide);
    });
    // The enabled state carries meaning: OnAllTranscodingCompleted hides the tray icon after a run
    // while this menu is disabled, and keeps it once the menu is enabled.
    m_trayMenu->setEnabled(false);
    // A tray icon not yet made takes the menu when it is made.
    if (m_trayIcon)
        m_trayIcon->setContextMenu(m_trayMenu);
}

// Returns an empty string when no single item can be named: nothing selected, no engine, the
// joined row, or a row past the last item. With several rows selected, "first" follows the
// selection model's order, which Qt does not sort, so it need not be the topmost.
std::string MainForm::GetFirstSelectedFile() const
{
    const QItemSelectionModel* selection = m_ui->files->selectionModel();
    if (!selection || !selection->hasSelection() || !m_transcoder)
        return std::string();
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty())
        return std::string();
    // Row 0 is the joined output while joining; it stands for no single item.
    const int position = indexes.first().row() - (m_ui->joinCheckBox->isChecked() ? 1 : 0);
    const TranscoderModel& model = m_transcoder->GetModel();
    // The test for a negative value has to come first, because -1 converted to size_t would be a
    // huge number.
    if (position < 0 || size_t(position) >= model.GetItemCount())
        return std::string();
    return model.GetItemByIndex(size_t(position)).GetUid();
}

// A command for one file needs an item with a uid and valid metadata. With three files in the list
// and none selected, the first three commands are disabled and Remove All stays enabled.
void MainForm::PrepareMenuToShow()
{
    bool usable = false;
    bool hasItems = false;
    if (m_transcoder) {
        const TranscoderModel& model = m_transcoder->GetModel();
        const TranscoderDataItemInfo item = model.GetItem(GetFirstSelectedFile());
        usable = !item.GetUid().empty() && HasValidMetadata(item);
        hasItems = model.GetItemCount() > 0;
    }
    m_ui->actionFile_Information->setEnabled(usable);
    m_ui->actionDuplicate->setEnabled(usable);
    m_ui->actionRemove->setEnabled(usable);
    m_ui->actionRemove_All->setEnabled(usable || hasItems);
}

// Gives null for a source that is neither the list nor a label, a null source included; globalPos
// is then left unset, so the caller has to test the menu first. It also records the clicked row
// for Rename.
std::unique_ptr<QMenu> MainForm::BuildContextMenu(QWidget* source, const QPoint& pos, QPoint* globalPos)
{
    // Cleared on each call, so that Rename cannot act on the row of an earlier click when this one
    // lands on a label.
    m_contextMenuIndex = QModelIndex();
    if (source == m_ui->files) {
        *globalPos = m_ui->files->viewport()->mapToGlobal(pos);
        // The list reports the click in its viewport's coordinates, which is what indexAt() takes;
        // a click below the last row gives an invalid index.
        m_contextMenuIndex = m_ui->files->indexAt(pos);
    } else if (qobject_cast<QLabel*>(source)) {
        *globalPos = source->mapToGlobal(pos);
    } else {
        return nullptr;
    }

    bool metadata = false;
    bool selectable = false;
    bool join = false;
    size_t itemCount = 0;
    if (m_transcoder) {
        const TranscoderModel& model = m_transcoder->GetModel();
        const TranscoderDataItemInfo item = model.GetItem(GetFirstSelectedFile());
        if (!item.GetUid().empty()) {
            metadata = HasValidMetadata(item);
            selectable = CanBeSelectedForTranscoding(item);
            join = model.IsJoinModeEnabled();
        }
        itemCount = model.GetItemCount();
    }
    // Duplicate and Rename need both properties, whereas File Information below is content with
    // metadata and stays available during a run.
    const bool usable = selectable && metadata;

    // The window is its parent, yet the unique_ptr deletes it first; a deleted child takes itself
    // off its parent's list, so it is not destroyed twice.
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("contextMenu");
    if (itemCount > 0) {
        QAction* duplicate = menu->addAction(tr("Duplicate"));
        duplicate->setEnabled(usable && !m_converting);
        connect(duplicate, &QAction::triggered, this, &MainForm::DuplicateRowsTriggered);

        const QItemSelectionModel* selection = m_ui->files->selectionModel();
        // Remove looks at whole selected rows and not at the item's metadata, so a file that could
        // not be read can still be taken out of the list.
        const bool anySelected = selection && !selection->selectedRows(0).isEmpty();
        QAction* remove = menu->addAction(tr("Remove"));
        remove->setEnabled(anySelected && !m_converting);
        connect(remove, &QAction::triggered, this, &MainForm::RemoveSelectedFilesClicked);

        QAction* removeAll = menu->addAction(tr("Remove All"));
        removeAll->setEnabled(!m_converting);
        connect(removeAll, &QAction::triggered, this, &MainForm::RemoveAllFilesClicked);
        menu->addSeparator();

        QAction* rename = menu->addAction(tr("Rename"));
        // Joining produces one output for all items, so a single item is not renamed then.
        rename->setEnabled(usable && !m_converting && !join);
        connect(rename, &QAction::triggered, this, &MainForm::OnActivateRenameItem);
        menu->addSeparator();

        QAction* info = menu->addAction(tr("File Information..."));
        info->setEnabled(metadata);
        connect(info, &QAction::triggered, this, &MainForm::OnFileInfoClickedInMenu);
    } else {
        // With no items in the list, the menu offers ways to add some instead; these too are
        // disabled during a run.
        const std::pair<const char*, void (MainForm::*)()> adds[] = {{"Add Video...", &MainForm::OnAddVideoClicked},
                                                                     {"Add Audio...", &MainForm::OnAddAudioClicked},
                                                                     {"Add DVD...", &MainForm::OnAddDVDClicked}};
        for (const auto& add : adds) {
            QAction* action = menu->addAction(tr(add.first));
            action->setEnabled(!m_converting);
            connect(action, &QAction::triggered, this, add.second);
        }
    }
    return menu;
}

void MainForm::OnShowContextMenu(const QPoint& pos)
{
    QPoint globalPos;
    // sender() is set only while a signal is being delivered; called directly, this slot would get
    // a null source and show nothing.
    const std::unique_ptr<QMenu> menu = BuildContextMenu(qobject_cast<QWidget*>(sender()), pos, &globalPos);
    if (menu)
        menu->exec(globalPos);
}

// Works on the row under the mouse, as recorded by BuildContextMenu, and not on the selection. A
// click on a label or on empty space leaves that index invalid, and nothing happens.
void MainForm::OnActivateRenameItem()
{
    if (!m_contextMenuIndex.isValid())
        return;
    // The click may land in any column, but the row's widget is looked up at column 0.
    const QModelIndex first = m_contextMenuIndex.sibling(m_contextMenuIndex.row(), 0);
    // The cast gives null when the row has no widget or one of another type, and the command then
    // does nothing.
    if (auto* row = qobject_cast<DataItemWidget*>(m_ui->files->indexWidget(first)))
        row->PrepareToRename();
}

void MainForm::OnFileInfoClickedInMenu()
{
    const std::string uid = GetFirstSelectedFile();
    if (!uid.empty())
        emit FileInfoClickedInMenu(uid);
}

// Handles two failures differently: a missing address is merely logged, since the menus already
// hide most such commands, while an address that will not open is also shown to the user, who can
// then copy it by hand.
void MainForm::OpenLink(int key) const
{
    const QString address = LinkOf(key);
    if (address.isEmpty()) {
        LOG(WARNING) << "The product has no address for link " << key;
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(address))) {
        LOG(WARNING) << "Could not open " << address.toStdString();
        // Without a program that shows the page (no web browser) the click would do nothing.
        ShowErrorBox(QString(), tr("The page could not be opened: no web browser was found. Its address is %1")
                                    .arg(address));
    }
}

void MainForm::OnHelpTopics()
{
    OpenLink(HELP_URL_menu);
}

void MainForm::OnFAQ()
{
    OpenLink(FAQ_URL_menu);
}

void MainForm::OnBrenicForum()
{
    OpenLink(FORUM_URL_menu);
}

void MainForm::OnGetMore()
{
    OpenLink(GET_MORE_SOFTWARE_URL_menu);
}

void MainForm::OnContactSupport()
{
    App::Feedback::HelpMeDialog dialog(this);
    dialog.ShowDialog(CONTACT_SUPPORT_REASON_MENU);
}

void MainForm::OnAbout()
{
    const App::Application* app = App::Application::Instance();
    // Without an application object the window's title stands in for the product name.
    const QString name = app ? app->GetFullApplicationName() : windowTitle();
    App::AboutBoxDialog::ShowAbout(name, QString(), LinkOf(HOMEPAGE_URL_menuabout), false, this);
}

// The first parameter is unnamed and not shown; the box gets an empty title. The cast is needed
// because OpenLink is const and calls this, while the box wants a non-const parent.
void MainForm::ShowErrorBox(const QString&, const QString& message) const
{
    App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, const_cast<MainForm*>(this),
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::Ok);
}

// Clicks on rows are dropped while a conversion runs, in line with the list being disabled for
// that time.
void MainForm::OnItemClicked(const QModelIndex& index)
{
    if (!m_converting)
        emit ItemClicked(index);
}

void MainForm::OnStartPlayback()
{
    emit ShowPlayer();
}

} // namespace Brenic

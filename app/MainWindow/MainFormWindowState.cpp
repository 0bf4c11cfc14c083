// The main window's state: geometry, tray, quitting and the watch-folder mode.
#include "MainWindow/MainForm.h"

#include "MainWindow/CloseConformationDialog.h"
#include "WatchFolder/WatchFolder.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/HelpMeDialog.h"
#include "framework/ISettingsManager.h"
#include "ui_MainForm.h"
#include "ui_MainFormConversionPage.h"
#include "util/Pictures.h"
#include "widgets/SystemTray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <glog/logging.h>

namespace Brenic {

namespace {
const char* const kGeometry = "appWindowGeometry";
const char* const kState = "appWindowState";
const char* const kFixX = "appWindowGeometryFixX";
const char* const kFixY = "appWindowGeometryFixY";
const char* const kFixW = "appWindowGeometryFixW";
const char* const kFixH = "appWindowGeometryFixH";
const char* const kFixMax = "appWindowGeometryFixMax";

constexpr int FULL_SCREEN_RETRY_MS = 1000;
constexpr int TRAY_MESSAGE_MS = 10000;
constexpr int ALERT_QUESTION = 2;
constexpr int ALERT_WARNING = 3;
const Qt::WindowFlags FIXED_DIALOG = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

bool OnSomeScreen(const QPoint& point)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point))
            return true;
    }
    return false;
}
} // namespace

void MainForm::RestoreGeometry()
{
    if (!m_settings)
        return;
    const QByteArray geometry = m_settings->GetByteArray(kGeometry, QByteArray());
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
        const int x = m_settings->GetInt(kFixX, 0);
        const int y = m_settings->GetInt(kFixY, 0);
        const int w = m_settings->GetInt(kFixW, 0);
        const int h = m_settings->GetInt(kFixH, 0);
        const bool maximized = m_settings->GetBool(kFixMax, false);
        // A position on a screen that is no longer connected would put the window out of reach.
        if (w != 0 && h != 0 && OnSomeScreen(QPoint(x, y))) {
            setGeometry(x, y, w, h);
            if (maximized)
                showMaximized();
        }
    } else {
        const QScreen* const screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(FirstWindowGeometry(screen->availableGeometry(), minimumSize()));
        else
            adjustSize();
    }
    const QByteArray state = m_settings->GetByteArray(kState, QByteArray());
    if (!state.isEmpty())
        restoreState(state, 0);
}

QRect MainForm::FirstWindowGeometry(const QRect& available, const QSize& minimum)
{
    // A tenth of the free area is left round the window, so that it reads as a window and the
    // desktop stays reachable; a screen too small for the minimum gets the minimum at its corner.
    const QSize wanted(available.width() * 9 / 10, available.height() * 9 / 10);
    const QSize size = wanted.expandedTo(minimum);
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(available.center());
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
    return rect;
}

void MainForm::SaveGeometry()
{
    if (!m_settings)
        return;
    m_settings->SetByteArray(kGeometry, saveGeometry());
    m_settings->SetByteArray(kState, saveState(0));
    const QRect normal = normalGeometry();
    m_settings->SetInt(kFixX, normal.x());
    m_settings->SetInt(kFixY, normal.y());
    m_settings->SetInt(kFixW, normal.width());
    m_settings->SetInt(kFixH, normal.height());
    m_settings->SetBool(kFixMax, isMaximized());
}

bool MainForm::OnQuit()
{
    if (m_quitApproved)
        return true;
    const auto running = [this] {
        return m_transcoder && (m_transcoder->GetModel().GetStatus() & TranscoderModel::STATUS_RUNNING) != 0;
    };
    if (running()) {
        const QMessageBox::StandardButton answer = App::AlertBox::Exec(
            ALERT_QUESTION, QString(), tr("Conversion has not been completed. Are you sure you want to close the program?"),
            QMessageBox::Yes | QMessageBox::No, this, FIXED_DIALOG);
        if (answer != QMessageBox::Yes) {
            m_sessionEnding = false;
            return false;
        }
    }

    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    if (!m_watchFolderMode && watchFolder.IsWatchFolderAvailable() && !m_sessionEnding) {
        CloseConformationDialog dialog(this);
        dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        if (!dialog.DontShow() && dialog.exec() != QDialog::Accepted)
            return false;
        if (dialog.GetSelectedCloseAction() == CloseConformationDialog::MINIMIZE_TO_WATCH_FOLDER) {
            emit EnableWatchFolder();
            return false;
        }
    }

    if (running())
        emit NotifyOnQuit();
    m_quitApproved = true;
    if (m_transcoder)
        m_transcoder->Stop();
    QApplication::closeAllWindows();
    if (App::Application* app = App::Application::Instance())
        app->TryToQuit();
    else
        QCoreApplication::quit();
    return true;
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (OnQuit())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void MainForm::ShowContactSupportOnCrash()
{
    const QMessageBox::StandardButton answer =
        App::AlertBox::Exec(ALERT_QUESTION, windowTitle(),
                            tr("It seems that the last time the program crashed.\nSend crash report to developer?"),
                            QMessageBox::Yes | QMessageBox::No, this, FIXED_DIALOG);
    if (answer != QMessageBox::Yes)
        return;
    App::Feedback::HelpMeDialog dialog(this);
    dialog.ShowDialog(App::Feedback::HelpMeDialog::REASON_CRASH);
}

bool MainForm::CanQuit()
{
    m_sessionEnding = true;
    if (isVisible())
        return true;
    showNormal();
    emit RestoredFromTray();
    Warning();
    HideTrayIconLater();
    return OnQuit();
}

void MainForm::Warning()
{
    if (!m_failedToMoveFile)
        return;
    // Ending on a termination signal (the session ends, or the program was told to stop), there is
    // nobody to answer a box, and waiting for an answer would keep the program from ending.
    if (const App::Application* app = App::Application::Instance(); app && app->IsEndingOnSignal()) {
        LOG(WARNING) << "The watch folder could not move or delete every original file; the program ends without "
                        "its notice";
        m_failedToMoveFile = false;
        return;
    }
    App::AlertBox::Exec(ALERT_WARNING, tr("Warning"),
                        tr("Watch Folder failed to move all files from watching dialog. Please, move them"),
                        QMessageBox::Ok, this, FIXED_DIALOG, QMessageBox::Ok);
    m_failedToMoveFile = false;
}

void MainForm::ShowTrayIcon()
{
    // The progress picture replaces this as soon as the run reports; the icon must never be empty.
    QSystemTrayIcon& tray = TrayIcon();
    if (tray.icon().isNull())
        tray.setIcon(windowIcon().isNull() ? Util::PictureIcon(":/TopPanel/watch_folder.png") : windowIcon());
    tray.show();
}

QSystemTrayIcon& MainForm::TrayIcon()
{
    if (!m_trayIcon) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>(this);
        connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, &MainForm::OnTrayiconActivated);
        connect(m_trayIcon.get(), &QSystemTrayIcon::messageClicked, this, &MainForm::TrayMessageClicked);
        if (m_trayMenu)
            m_trayIcon->setContextMenu(m_trayMenu);
    }
    return *m_trayIcon;
}

void MainForm::HideTrayIconLater()
{
    // An icon never made was never shown.
    if (m_trayIcon)
        QTimer::singleShot(0, m_trayIcon.get(), &QSystemTrayIcon::hide);
}

bool MainForm::IsSystemTrayAvailable()
{
    return Gui::IsSystemTrayAvailable();
}

void MainForm::SetSystemTrayAvailability(std::function<bool()> available)
{
    Gui::SetSystemTrayAvailability(std::move(available));
}

void MainForm::HideToTray()
{
    if (IsSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void MainForm::StayForWatchFolder()
{
    // A window hidden or minimised where no tray exists may have no way back (a desktop without a
    // window list): it stays shown, and its banner says that the watch folder is on.
    if (IsSystemTrayAvailable())
        hide();
    else if (!isVisible())
        show();
}

void MainForm::ShowWatchFolderBanner(bool show)
{
    if (!show) {
        if (m_watchFolderBanner)
            m_watchFolderBanner->hide();
        return;
    }
    if (!m_watchFolderBanner) {
        m_watchFolderBanner = new QFrame(m_ui->centralWidget);
        m_watchFolderBanner->setObjectName("watchFolderBanner");
        auto* layout = new QHBoxLayout(m_watchFolderBanner);
        layout->setContentsMargins(13, 8, 13, 8);
        auto* text = new QLabel(m_watchFolderBanner);
        text->setObjectName("watchFolderBannerText");
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        auto* stop = new QPushButton(tr("Stop watching"), m_watchFolderBanner);
        stop->setObjectName("watchFolderBannerStop");
        layout->addWidget(stop);
        connect(stop, &QPushButton::clicked, this, &MainForm::RestoreFromTray);
        m_ui->centralLayout->insertWidget(0, m_watchFolderBanner);
    }
    const QString folder = WatchFolder::WatchFolder::GetInstance().GetWatchedFolder();
    // Without a folder chosen the mode watches nothing: the banner says so instead of naming none.
    m_watchFolderBanner->findChild<QLabel*>("watchFolderBannerText")
        ->setText(folder.isEmpty()
                      ? tr("Watch Folder is on, but no folder is chosen: choose one with the Watch Folder button.")
                      : tr("Watch Folder is on: new files in %1 are converted with the chosen preset.")
                            .arg(QDir::toNativeSeparators(folder)));
    m_watchFolderBanner->show();
}

void MainForm::OnMinimizeToTray()
{
    InitTrayMenu();
    ShowTrayIcon();
    UpdateSystrayIcon(m_totalPercent);
    HideToTray();
}

void MainForm::OnShowRequested(const QStringList& files)
{
    LOG(INFO) << "A later start asked the running program to come forward";
    if (IsSystemTrayAvailable() && !isVisible()) {
        RestoreFromTray();
    } else {
        if (isMinimized() || !isVisible())
            showNormal();
        raise();
        activateWindow();
    }
    if (!files.isEmpty())
        AddFiles(files);
}

void MainForm::RestoreFromTray()
{
    showNormal();
    emit RestoredFromTray();
    Warning();
    HideTrayIconLater();
}

void MainForm::OnTrayiconActivated(QSystemTrayIcon::ActivationReason)
{
    // Under X11 the context menu is already open when the activation arrives (right button): it
    // is kept, since rebuilding it would delete the menu under the pointer. Every change of the
    // tray state rebuilds it anyway, so the open one is current.
    if (!m_trayMenu || !m_trayMenu->isVisible())
        InitTrayMenu();
    m_trayMenu->setEnabled(true);
}

void MainForm::OnWatchFolderEnabled(bool enabled)
{
    if (isFullScreen()) {
        // Hiding a full-screen window leaves an empty desktop space behind; leave full screen first.
        showNormal();
        auto* retry = new QTimer(this);
        retry->setSingleShot(true);
        connect(retry, &QTimer::timeout, this, [this, retry, enabled] {
            OnWatchFolderEnabled(enabled);
            retry->deleteLater();
        });
        retry->start(FULL_SCREEN_RETRY_MS);
        return;
    }
    m_watchFolderMode = enabled;
    if (m_watchFolderAction)
        m_watchFolderAction->setVisible(enabled);
    // Without a tray the window stays within reach and says that the watch folder is on.
    ShowWatchFolderBanner(enabled && !IsSystemTrayAvailable());
    if (!enabled)
        return;
    if (m_conversionUi && !m_conversionUi->resume->isHidden()) {
        m_conversionUi->resume->hide();
        m_conversionUi->pause->show();
        m_conversionUi->pausedLabel->hide();
        m_conversionUi->progressLabel->show();
        m_conversionUi->pause->setFocus();
        emit ConvertResumeClicked();
    }
    InitTrayMenu();
    ShowTrayIcon();
    UpdateSystrayIcon(m_totalPercent);
    StayForWatchFolder();
    UpdateSystrayIcon(0);
}

void MainForm::ShowTrayMessage(const QString& title, const QString& text)
{
    if (IsTrayIconShown())
        m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information, TRAY_MESSAGE_MS);
}

void MainForm::OnFailToMoveFile()
{
    m_failedToMoveFile = true;
}

} // namespace Brenic

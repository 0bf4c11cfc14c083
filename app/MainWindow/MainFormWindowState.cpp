// The main window's state: geometry, tray, quitting and the watch-folder mode.
#include "MainWindow/MainForm.h"

#include "framework/Application.h"
#include "framework/ISettingsManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace Brenic {

namespace {
const char* const kGeometry = "appWindowGeometry";
const char* const kState = "appWindowState";
const char* const kFixX = "appWindowGeometryFixX";
const char* const kFixY = "appWindowGeometryFixY";
const char* const kFixW = "appWindowGeometryFixW";
const char* const kFixH = "appWindowGeometryFixH";
const char* const kFixMax = "appWindowGeometryFixMax";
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
        if (w != 0 && h != 0 && QGuiApplication::screenAt(QPoint(x, y))) {
            setGeometry(x, y, w, h);
            if (maximized)
                setWindowState(windowState() | Qt::WindowMaximized);
        }
    } else {
        adjustSize();
    }
    const QByteArray state = m_settings->GetByteArray(kState, QByteArray());
    if (!state.isEmpty())
        restoreState(state);
}

void MainForm::SaveGeometry()
{
    if (!m_settings)
        return;
    m_settings->SetByteArray(kGeometry, saveGeometry());
    m_settings->SetByteArray(kState, saveState());
    const QRect normal = normalGeometry();
    m_settings->SetInt(kFixX, normal.left());
    m_settings->SetInt(kFixY, normal.top());
    m_settings->SetInt(kFixW, normal.width());
    m_settings->SetInt(kFixH, normal.height());
    m_settings->SetBool(kFixMax, isMaximized());
}

bool MainForm::OnQuit()
{
    if (App::Application* app = App::Application::Instance())
        return app->TryToQuit();
    QCoreApplication::quit();
    return true;
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // The application does not quit on its last window; closing the window is quitting.
    event->accept();
    OnQuit();
}

void MainForm::ShowContactSupportOnCrash()
{
}

bool MainForm::CanQuit()
{
    return true;
}

void MainForm::Warning()
{
}

void MainForm::OnMinimizeToTray()
{
}

void MainForm::RestoreFromTray()
{
}

void MainForm::OnTrayiconActivated(QSystemTrayIcon::ActivationReason)
{
}

void MainForm::OnWatchFolderEnabled(bool)
{
}

void MainForm::ShowTrayMessage(const QString&, const QString&)
{
}

void MainForm::OnFailToMoveFile()
{
}

} // namespace Brenic

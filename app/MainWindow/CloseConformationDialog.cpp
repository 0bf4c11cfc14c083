/*
 * Asks for one of two close actions and keeps the answer in the settings; acting on it is left to
 * the caller, through GetSelectedCloseAction. The constructor loads the last answer, so when
 * DontShow is true the action is known without showing the dialog. Only OnAccept writes, so a
 * dismissed dialog stores nothing.
 */
#include "MainWindow/CloseConformationDialog.h"

#include "Application/ThemeScopes.h"
#include "WatchFolder/WatchFolder.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "ui_CloseConformationDialog.h"
#include "widgets/WidgetStyle.h"

#include <QPushButton>

namespace Brenic {

namespace {
// Null when there is no application object; the dialog then works from its defaults and stores
// nothing.
std::shared_ptr<App::ISettingsManager> MainSettings()
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}
} // namespace

CloseConformationDialog::CloseConformationDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_CloseConformationDialog>())
{
    m_ui->setupUi(this);
    App::ApplyThemeScope(*this, ThemeScopes::CloseQuestion);
    m_ui->line->setProperty("styleTag", tr("horizontalSeparator"));
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Ok), "styleHint", "activeButton");
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Cancel), "styleHint", "rejectButton");
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    if (const std::shared_ptr<App::ISettingsManager> settings = MainSettings()) {
        const int stored = settings->GetInt(Settings::selectedCloseAction, Settings::selectedCloseActionDefault);
        // A number that is neither action, say 7, is dropped and MINIMIZE_TO_WATCH_FOLDER stays.
        if (stored == MINIMIZE_TO_WATCH_FOLDER || stored == EXIT)
            m_selectedAction = stored;
        m_remember = settings->GetBool(Settings::dontShowCloseDialog, Settings::dontShowCloseDialogDefault);
    }
    // Comes after the stored answer so as to override it: with no folder configured, EXIT is taken
    // even if minimizing was remembered.
    if (!WatchFolder::WatchFolder::GetInstance().IsWatchFolderConfigured()) {
        m_selectedAction = EXIT;
        m_ui->minimizeRadio->setEnabled(false);
    }
    m_ui->dontShow->setChecked(m_remember);
}

CloseConformationDialog::~CloseConformationDialog() = default;

bool CloseConformationDialog::DontShow() const
{
    return !WatchFolder::WatchFolder::GetInstance().IsWatchFolderConfigured() || m_remember;
}

void CloseConformationDialog::OnAccept()
{
    m_remember = m_ui->dontShow->isChecked();
    // With neither radio button checked, the action set by the constructor stands.
    if (m_ui->minimizeRadio->isChecked())
        m_selectedAction = MINIMIZE_TO_WATCH_FOLDER;
    else if (m_ui->closeRadio->isChecked())
        m_selectedAction = EXIT;
    if (const std::shared_ptr<App::ISettingsManager> settings = MainSettings()) {
        settings->SetInt(Settings::selectedCloseAction, m_selectedAction);
        settings->SetBool(Settings::dontShowCloseDialog, m_remember);
    }
    // Last, so that the choice is in place and stored before the dialog reports its end.
    accept();
}

} // namespace Brenic

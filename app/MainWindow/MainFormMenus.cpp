// The main window's menus, its error box and its list commands.
#include "MainWindow/MainForm.h"

#include "framework/AlertBox.h"
#include "ui_MainForm.h"

#include <QMenu>

namespace Brenic {

void MainForm::InitMenu()
{
    connect(m_ui->actionAdd_Video, &QAction::triggered, this, &MainForm::OnAddVideoClicked);
    connect(m_ui->actionAdd_Audio, &QAction::triggered, this, &MainForm::OnAddAudioClicked);
    connect(m_ui->actionAdd_DVD, &QAction::triggered, this, &MainForm::OnAddDVDClicked);
    connect(m_ui->actionAdd_Image, &QAction::triggered, this, &MainForm::OnAddImageClicked);
    connect(m_ui->actionAdd_Folder, &QAction::triggered, this, &MainForm::OnAddFolderClicked);
    connect(m_ui->actionQuit, &QAction::triggered, this, &MainForm::OnQuit);
}

void MainForm::InitSettingsMenu()
{
    m_settingsMenu->clear();
    QAction* preferences = m_settingsMenu->addAction(QIcon(":/TopPanel/settings.png"),
                                                     QCoreApplication::translate("MainFormClass", " Preferences..."));
    connect(preferences, &QAction::triggered, this, &MainForm::OnShowPreferencesDialog);
    m_ui->settingsButton->setMenu(m_settingsMenu);
}

void MainForm::InitTrayMenu()
{
}

void MainForm::ShowErrorBox(const QString&, const QString& message) const
{
    App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, const_cast<MainForm*>(this),
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::Ok);
}

void MainForm::OnItemClicked(const QModelIndex& index)
{
    if (!m_converting)
        emit ItemClicked(index);
}

void MainForm::OnFileInfoClickedInMenu()
{
}

void MainForm::OnStartPlayback()
{
    emit ShowPlayer();
}

} // namespace Brenic

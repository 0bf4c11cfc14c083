#include "MainWindow/MainForm.h"

#include "Application/ApplicationResources.h"
#include "core/CallStack.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "ui_MainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <glog/logging.h>
#include <stdexcept>

namespace Brenic {

namespace {
const char* const kGeometry = "appWindowGeometry";
const char* const kState = "appWindowState";
const char* const kFixX = "appWindowGeometryFixX";
const char* const kFixY = "appWindowGeometryFixY";
const char* const kFixW = "appWindowGeometryFixW";
const char* const kFixH = "appWindowGeometryFixH";
const char* const kFixMax = "appWindowGeometryFixMax";

// Extensions a folder scan picks up, until the format configuration provides them.
const QStringList& FolderScanPatterns()
{
    static const QStringList patterns = [] {
        QStringList p;
        for (const char* ext : {"mp4", "m4v", "mkv", "webm", "mov", "avi", "mpg", "mpeg", "ts", "mts", "m2ts",
                                "wmv", "flv", "3gp", "ogv", "vob", "mp3", "aac", "m4a", "flac", "wav", "ogg",
                                "opus", "wma", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "webp", "gif"})
            p << QString("*.") + ext;
        return p;
    }();
    return patterns;
}

std::shared_ptr<App::ISettingsManager> SettingsStore()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}
} // namespace

MainForm::MainForm(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_ui(std::make_unique<Ui_MainFormClass>())
{
    InitializeApplicationResources();
    m_ui->setupUi(this);
    m_localesMenu = new QMenu(tr(" Language"), this);
    m_localesMenu->setObjectName("m_localesMenu");
    m_ui->destination->setEditable(false);
    m_ui->joinCheckBox->setEnabled(false);

    connect(m_ui->browseDestination, &QToolButton::clicked, this, &MainForm::DestinationBrowseClicked);
    connect(m_ui->files, &QListView::clicked, this, &MainForm::ItemClicked);
    connect(m_ui->joinCheckBox, &QCheckBox::toggled, this, [this](bool join) {
        m_ui->files->setSpacing(join ? 0 : 4);
        emit JoinToggled(join);
    });
    connect(m_ui->start, &QPushButton::clicked, this, &MainForm::ConvertStartClicked);
    connect(m_ui->actionQuit, &QAction::triggered, this, &MainForm::OnQuit);
    m_ui->files->InstallDragDropObserver(this);
    UpdateWindowTitle();
}

MainForm::~MainForm() = default;

DragDropListView* MainForm::GetListView() const { return m_ui->files; }
QWidget* MainForm::GetPresetsWidget() const { return m_ui->presetsPanel; }
QComboBox* MainForm::GetDestinationComboBox() const { return m_ui->destination; }
QAction* MainForm::GetQuitAction() const { return m_ui->actionQuit; }

void MainForm::UpdateWindowTitle()
{
    App::Application* app = App::Application::Instance();
    auto customization = app ? app->GetCustomizationManager() : nullptr;
    if (!customization)
        return;
    const QString title = QString::fromUtf8(customization->GetProductTitle().c_str());
    if (!title.isEmpty() && title != windowTitle())
        setWindowTitle(title);
    customization->CustomizeWidget(this);
}

void MainForm::OnQuit()
{
    if (App::Application* app = App::Application::Instance())
        app->TryToQuit();
    else
        QCoreApplication::quit();
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        QTimer::singleShot(100, this, &MainForm::FirstShow);
    }
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // The application does not quit on its last window; closing the window is quitting.
    event->accept();
    OnQuit();
}

void MainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_localesMenu->setTitle(tr(" Language"));
        UpdateWindowTitle();
    }
    QMainWindow::changeEvent(event);
}

void MainForm::ShowErrorBox(const QString&, const QString& message) const
{
    App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, const_cast<MainForm*>(this),
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::Ok);
}

void MainForm::AddFile(const QString& path)
{
    AddFiles(QStringList{path});
}

void MainForm::DetectDevices(bool detectAnyway)
{
    emit NeedToDetectDevice(detectAnyway);
}

void MainForm::OnAddDVD(const QString& folder)
{
    if (folder.isEmpty())
        return;
    emit AddDVD(ioPath(folder.toUtf8().toStdString()));
}

QStringList MainForm::ParseDirectory(const QString& folder)
{
    QCoreApplication::processEvents();
    if (QFileInfo(folder).fileName() == "VIDEO_TS") {
        OnAddDVD(folder);
        return {};
    }
    QStringList result;
    QDirIterator files(folder, FolderScanPatterns(), QDir::Files | QDir::NoSymLinks);
    while (files.hasNext())
        result << files.next();
    QDirIterator dirs(folder, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    while (dirs.hasNext())
        result << ParseDirectory(dirs.next());
    return result;
}

void MainForm::AddFiles(const QStringList& files)
{
    if (files.isEmpty())
        throw AddStack(std::logic_error("Add list files is empty."));

    QStringList collected;
    for (const QString& text : files) {
        const QFileInfo info(text);
        if (!text.isEmpty() && info.isDir())
            collected << ParseDirectory(text);
        else if (!text.isEmpty() && info.isFile())
            collected << text;
        QCoreApplication::processEvents();
    }

    QStringList candidates;
    QStringList others;
    for (const QString& path : collected) {
        if (path.endsWith(".vob", Qt::CaseInsensitive) || path.endsWith(".ifo", Qt::CaseInsensitive))
            candidates << path;
        else
            others << path;
    }
    while (!candidates.isEmpty()) {
        const QFileInfo first(candidates.first());
        const QDir dir = first.absoluteDir();
        const bool isDvd = dir.dirName().toUpper() == "VIDEO_TS" ||
                           !dir.entryList({"*.ifo", "*.IFO"}, QDir::Files).isEmpty();
        if (isDvd) {
            const QString dvdPath = dir.absolutePath();
            for (int i = candidates.size() - 1; i >= 0; --i)
                if (QFileInfo(candidates[i]).absoluteDir().absolutePath() == dvdPath)
                    candidates.removeAt(i);
            OnAddDVD(dvdPath);
        } else {
            others << candidates.takeFirst();
        }
    }

    PathList paths;
    for (const QString& p : others) {
        ioPath path;
        paths.push_back(path.innerFrom(p));
    }
    if (paths.size() >= 2)
        emit AddListItems(paths);
    else if (paths.size() == 1)
        emit AddItem(paths.front());
}

bool MainForm::HandleFileDrag(const std::string&)
{
    return true;
}

bool MainForm::HandleFileDrop(const std::string& path)
{
    if (m_droppedPaths.isEmpty())
        QTimer::singleShot(0, this, &MainForm::OnFilesDropped);
    m_droppedPaths << QString::fromUtf8(path.c_str(), int(path.size()));
    return true;
}

void MainForm::OnFilesDropped()
{
    QStringList paths;
    paths.swap(m_droppedPaths);
    // URLs that are no local files arrive as empty paths.
    paths.removeAll(QString());
    if (paths.isEmpty())
        return;
    try {
        AddFiles(paths);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Adding dropped files failed: " << e.what();
    }
}

void MainForm::RestoreGeometry()
{
    auto settings = SettingsStore();
    if (!settings)
        return;
    const QByteArray geometry = settings->GetByteArray(kGeometry, QByteArray());
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
        const int x = settings->GetInt(kFixX, 0);
        const int y = settings->GetInt(kFixY, 0);
        const int w = settings->GetInt(kFixW, 0);
        const int h = settings->GetInt(kFixH, 0);
        const bool maximized = settings->GetBool(kFixMax, false);
        if (w != 0 && h != 0 && QGuiApplication::screenAt(QPoint(x, y))) {
            setGeometry(x, y, w, h);
            if (maximized)
                setWindowState(windowState() | Qt::WindowMaximized);
        }
    } else {
        adjustSize();
    }
    const QByteArray state = settings->GetByteArray(kState, QByteArray());
    if (!state.isEmpty())
        restoreState(state);
}

void MainForm::SaveGeometry()
{
    auto settings = SettingsStore();
    if (!settings)
        return;
    settings->SetByteArray(kGeometry, saveGeometry());
    settings->SetByteArray(kState, saveState());
    const QRect normal = normalGeometry();
    settings->SetInt(kFixX, normal.left());
    settings->SetInt(kFixY, normal.top());
    settings->SetInt(kFixW, normal.width());
    settings->SetInt(kFixH, normal.height());
    settings->SetBool(kFixMax, isMaximized());
}

} // namespace Brenic

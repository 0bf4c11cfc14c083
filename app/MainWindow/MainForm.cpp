// The main window's form, construction, accessors, properties and window events.
#include "MainWindow/MainForm.h"

#include "Application/ApplicationResources.h"
#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "List/DragDropListView.h"
#include "MainWindow/MediaPathCollector.h"
#include "MainWindow/MinimizePanelButton.h"
#include "MainWindow/QueryEndSessionHandler.h"
#include "MainWindow/WindowIconPicture.h"
#include "PlayerWindow/PlayerWidget.h"
#include "Preferences/SettingsDialog.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsWidget.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/LookAndFeelHandler.h"
#include "media/CoreManager.h"
#include "media/Localization.h"
#include "ui_MainForm.h"
#include "ui_MainFormConversionPage.h"
#include "util/Pictures.h"
#include "widgets/TimeEdit.h"

#include <QAction>
#include <QApplication>
#include <QListWidgetItem>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>

#include <utility>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterMainWindowPictures()
{
    Q_INIT_RESOURCE(toppanel);
    Q_INIT_RESOURCE(toppanel_decoded);
    Q_INIT_RESOURCE(emptypage);
    Q_INIT_RESOURCE(emptypage_decoded);
    Q_INIT_RESOURCE(windowicon);
    Q_INIT_RESOURCE(windowicon_decoded);
}

namespace Brenic {

namespace {
// The window title when the product names none.
const char* const FALLBACK_TITLE = "Reelsmith";
constexpr int SELECTION_STATUS_INTERVAL_MS = 300;
constexpr int REMAINING_TIME_INTERVAL_MS = 3000;
constexpr int FIRST_SHOW_DELAY_MS = 100;
// The height of the conversion page (its Stop, Pause and Resume buttons): the bottom stack keeps it
// before that page is built, so that the window does not change its layout when a conversion starts.
constexpr int CONVERSION_PAGE_HEIGHT = 80;

App::Application* Framework()
{
    return App::Application::Instance();
}

// Qt asks each new menu (a window of its own) to be polished in one of the event loop's first
// turns. A menu asked while hidden is left to be polished as any widget not yet polished is: when
// it is first shown, or when its size or look is first asked for.
class MenusPolishedWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PolishRequest) {
            watched->removeEventFilter(this);
            if (!static_cast<QWidget*>(watched)->isVisible())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

MainForm::MainForm(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags),
      m_ui(std::make_unique<Ui_MainFormClass>()),
      m_platform("linux"),
      m_dragDropFilter(this)
{
    InitializeApplicationResources();
    RegisterMainWindowPictures();
    if (App::Application* app = Framework()) {
        m_customization = app->GetCustomizationManager();
        m_settings = app->GetSettingsManager();
    }
    new QueryEndSessionHandler(this, &MainForm::CanQuit);
    m_localization = &Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
    m_collector = std::make_unique<MediaPathCollector>();

    m_ui->setupUi(this);
    // The form set its title before its menus' texts: the About entry gets the product's name now.
    UpdateWindowTitle();

    m_localesMenu = new QMenu(QCoreApplication::translate("MainFormClass", " Language"), m_ui->settingsButton);
    m_addMediaMenu = new QMenu(m_ui->addMediaButton);
    m_settingsMenu = new QMenu(m_ui->settingsButton);
    m_uploadToMenu = new QMenu(m_ui->uploadToButton);

    m_minimizePanelButton = new MinimizePanelButton(this, m_ui->presetsPanel);
    m_minimizePanelButton->setObjectName("minimizePanelButton");

    qRegisterMetaType<Progress>("Brenic::Progress");
    qRegisterMetaType<GUIEffectId>("GUIEffectId");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<ioPath>("Brenic::ioPath");
    qRegisterMetaType<PathList>("Brenic::PathList");

    m_dragDropFilter.AddObserver(this);
    for (QWidget* target : {static_cast<QWidget*>(m_ui->dragAndDropLabel), static_cast<QWidget*>(m_ui->rightEmptyLabel),
                            static_cast<QWidget*>(m_ui->leftEmptyLabel), static_cast<QWidget*>(m_ui->dragHereLabel)})
        target->installEventFilter(&m_dragDropFilter);
    m_ui->files->InstallDragDropObserver(this);
    m_ui->files->setAttribute(Qt::WA_MacShowFocusRect, false);

    connect(m_ui->browseDestination, &QToolButton::clicked, this, &MainForm::DestinationBrowseClicked);
    connect(m_ui->joinCheckBox, &QCheckBox::toggled, this, &MainForm::OnJoin);
    connect(m_ui->start, &QPushButton::clicked, this, &MainForm::OnConvertStartClicked);
    connect(m_ui->presetsPanel, &PresetsWidget::CurrentPresetChanged, this, &MainForm::OnCurrentPresetChanged);
    connect(m_ui->dragAndDropLabel, &QToolButton::clicked, this, &MainForm::OnAddVideoClicked);
    connect(m_ui->presetsPanel, &PresetsWidget::CurrentPresetChanged, this, &MainForm::SetCurrentPreset);
    connect(m_ui->presetsPanel, &PresetsWidget::PresetIsChosen, this, &MainForm::SetPresetChosen);

    InitMenu();
    InitTrayMenu();

    m_selectionStatusTimer.setSingleShot(true);
    m_selectionStatusTimer.setInterval(SELECTION_STATUS_INTERVAL_MS);
    m_remainingTimeTimer.setSingleShot(false);
    m_remainingTimeTimer.setInterval(REMAINING_TIME_INTERVAL_MS);
    connect(&m_remainingTimeTimer, &QTimer::timeout, this, &MainForm::UpdateRemainingTime);
    connect(this, &MainForm::ConvertStartClicked, &m_remainingTimeTimer, qOverload<>(&QTimer::start));
    connect(this, &MainForm::ConvertResumeClicked, &m_remainingTimeTimer, qOverload<>(&QTimer::start));
    connect(this, &MainForm::ConvertStopClicked, &m_remainingTimeTimer, &QTimer::stop);
    connect(this, &MainForm::ConvertPauseClicked, &m_remainingTimeTimer, &QTimer::stop);

    m_ui->joinCheckBox->setEnabled(false);
    m_ui->startPage->setMinimumHeight(CONVERSION_PAGE_HEIGHT);

    // The buttons' pictures are given here rather than by the form: made by the program's PNG icon engine
    // directly, they skip Qt's search of its icon plugins that every icon of a file name costs.
    m_ui->addMediaButton->setIcon(Util::PictureIcon(":/TopPanel/add_media.png"));
    m_ui->watchFolderButton->setIcon(Util::PictureIcon(":/TopPanel/watch_folder.png"));
    m_ui->settingsButton->setIcon(Util::PictureIcon(":/TopPanel/settings.png"));
    m_ui->dragAndDropLabel->setIcon(Util::PictureIcon(":/MainWindow/drop_files.png"));
    m_ui->addMediaButton->setMenu(m_addMediaMenu);
    connect(m_addMediaMenu, &QMenu::aboutToShow, this, &MainForm::InitAddMediaMenu);

    InitSettingsMenu();

    connect(m_ui->watchFolderButton, &QToolButton::clicked, this, &MainForm::WatchFolderSettingsClicked);
    connect(m_ui->presetSettingsButton, &QPushButton::clicked, this, &MainForm::ConfigurePresetClicked);

    m_ui->destination->setEditable(false);
    m_ui->watchFolderButton->setEnabled(false);

    m_addMediaMenu->setObjectName("m_addMediaMenu");
    m_settingsMenu->setObjectName("m_settingsMenu");
    m_localesMenu->setObjectName("m_localesMenu");
    m_uploadToMenu->setObjectName("m_uploadToMenu");
}

MainForm::~MainForm()
{
    Warning();
    // A search still running ends here, before the widgets it would report to.
    m_collector.reset();
    m_selectionStatusTimer.disconnect(this);
    m_remainingTimeTimer.disconnect(this);
    m_errorReporter.reset();
    m_transcoder.reset();
    m_ui.reset();
    m_playerWidget.reset();
}

Ui_MainFormConversionPage& MainForm::ConversionPage()
{
    if (!m_conversionUi) {
        auto ui = std::make_unique<Ui_MainFormConversionPage>();
        auto* page = new QWidget(m_ui->bottomPanel);
        ui->setupUi(page);
        m_ui->bottomPanel->addWidget(page);
        if (!m_presetName.isEmpty())
            ui->conversionPresetNameLabel->setText(m_presetName);
        if (m_statusApplied)
            ui->stop->setEnabled(m_converting);
        connect(ui->stop, &QPushButton::clicked, this, &MainForm::OnConvertStopClicked);
        connect(ui->pause, &QPushButton::clicked, this, &MainForm::OnConvertPauseClicked);
        connect(ui->resume, &QPushButton::clicked, this, &MainForm::OnConvertResumeClicked);
        connect(ui->minimizeToTray, &QPushButton::clicked, this, &MainForm::OnMinimizeToTray);
        m_conversionUi = std::move(ui);
        m_conversionPage = page;
        emit PopupBuilt(page);
    }
    return *m_conversionUi;
}

std::shared_ptr<PlayerWidget> MainForm::GetPlayerWidget()
{
    if (!m_playerWidget) {
        m_playerWidget = std::make_shared<PlayerWidget>(nullptr);
        emit PlayerWidgetBuilt();
    }
    return m_playerWidget;
}

PresetsWidget* MainForm::GetPresetsWidget() const
{
    return m_ui->presetsPanel;
}

DragDropListView* MainForm::GetListView() const
{
    return m_ui->files;
}

QComboBox* MainForm::GetDestinationComboBox() const
{
    return m_ui->destination;
}

QAction* MainForm::GetQuitAction() const
{
    return m_ui->action_Quit_Brenic_Clip_wright;
}

QString MainForm::GetLinkStyle() const
{
    return qApp ? qApp->property("linkStyle").toString() : QString();
}

void MainForm::SetLinkStyle(const QString& style)
{
    if (qApp)
        qApp->setProperty("linkStyle", style);
}

QColor MainForm::GetPaletteLight() const
{
    return QApplication::palette().color(QPalette::Light);
}

void MainForm::SetPaletteLight(const QColor& color)
{
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::All, QPalette::Light, QBrush(QColor(color.red(), color.green(), color.blue(), color.alpha())));
    QApplication::setPalette(palette);
}

void MainForm::SetCurrentPreset(QListWidgetItem* item)
{
    const QVariant name = item ? item->data(PresetItemNameRole) : QVariant();
    if (!name.isValid())
        return;
    m_presetName = name.toString();
    m_ui->presetNameLabel->setText(m_presetName);
    if (m_conversionUi)
        m_conversionUi->conversionPresetNameLabel->setText(m_presetName);
}

void MainForm::SetPresetChosen()
{
    const unsigned status = m_transcoder ? m_transcoder->GetModel().GetStatus() : 0u;
    m_ui->start->setEnabled((status & TranscoderModel::STATUS_CAN_START) != 0 && !m_converting);
    m_ui->watchFolderButton->setEnabled(!m_converting);
}

void MainForm::OnJoin(bool join)
{
    m_ui->files->setSpacing(join ? 0 : 4);
    emit JoinToggled(join);
}

void MainForm::KickSelectionStatusTimer()
{
    if (!m_selectionStatusTimer.isActive())
        m_selectionStatusTimer.start();
}

void MainForm::StopRamainingTimer()
{
    // The run is over: nothing remains to count down until the next Convert starts the timer.
    m_remainingTimeTimer.stop();
}

void MainForm::UpdateWindowTitle()
{
    QString title;
    if (m_customization) {
        title = QString::fromUtf8(m_customization->GetProductTitle().c_str());
        // The product's icon is given once: every change of the icon is sent to each of the
        // window's widgets, and to the window system once the window exists.
        const QString iconPath = QString::fromUtf8(m_customization->GetIconPath().c_str());
        if (iconPath != m_windowIconPath || windowIcon().cacheKey() != m_windowIconKey) {
            const QPixmap picture = WindowIconPicture(Util::PicturePixmap(iconPath));
            if (!picture.isNull()) {
                const QIcon icon(picture);
                setWindowIcon(icon);
                m_windowIconPath = iconPath;
                m_windowIconKey = icon.cacheKey();
            }
        }
    }
    // Setting an empty title raises another title change; an unchanged one raises none.
    if (title.isEmpty())
        title = FALLBACK_TITLE;
    if (title != windowTitle())
        setWindowTitle(title);
    // The form calls the product "product": the About entry names it.
    QAction* const about = m_ui->action_About_Brenic_Clip_wright;
    if (about->text().contains(QLatin1String("product")))
        about->setText(about->text().replace(QLatin1String("product"), title));
}

void MainForm::setVisible(bool visible)
{
    if (!visible || testAttribute(Qt::WA_WState_Polished)) {
        QMainWindow::setVisible(visible);
        return;
    }
    // Showing a widget polishes it with all its children, the menus among them, though the window
    // shows none of them: the menus not yet polished (with their submenus) are set aside while the
    // window is polished and shown, and put back unpolished, under the same parents.
    auto* const polishedWhenShown = new MenusPolishedWhenShown(this);
    std::vector<std::pair<QPointer<QMenu>, QPointer<QWidget>>> menus;
    for (QMenu* menu : findChildren<QMenu*>()) {
        if (menu->isVisible() || menu->testAttribute(Qt::WA_WState_Polished))
            continue;
        menu->installEventFilter(polishedWhenShown);
        QWidget* const parent = menu->parentWidget();
        if (parent && !qobject_cast<QMenu*>(parent))
            menus.emplace_back(menu, parent);
    }
    for (const auto& [menu, parent] : menus)
        menu->setParent(nullptr, menu->windowFlags());
    QMainWindow::setVisible(true);
    // (A menu or its owner the show replaced is gone; a menu whose owner went is deleted with it.)
    for (const auto& [menu, parent] : menus) {
        if (menu && parent)
            menu->setParent(parent, menu->windowFlags());
        else
            delete menu;
    }
    // The menu bar makes its overflow menu when it is first laid out, i.e. during the show: that
    // menu waits for its first use as well. (A filter installed twice is called once.)
    if (QWidget* const bar = menuWidget()) {
        for (QMenu* menu : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!menu->isVisible() && !menu->testAttribute(Qt::WA_WState_Polished))
                menu->installEventFilter(polishedWhenShown);
        }
    }
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        QTimer::singleShot(0, m_minimizePanelButton, &MinimizePanelButton::UpdateMinimizePanelButton);
        QTimer::singleShot(FIRST_SHOW_DELAY_MS, this, &MainForm::FirstShow);
    }
    if (m_customization)
        m_customization->CustomizeWidget(window());
}

bool MainForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (m_minimizePanelButton) {
            QWidget* panel = m_ui->presetsPanel;
            if (panel->isHidden()) {
                // Lays the panel out once more, so that its place follows the new size.
                panel->show();
                if (QLayout* layout = m_ui->centralWidget->layout())
                    layout->activate();
                panel->hide();
            }
            m_minimizePanelButton->UpdateMinimizePanelButton();
        }
        break;
    case QEvent::Wheel:
        if (auto* editor = qobject_cast<Gui::TimeEdit*>(QApplication::focusWidget())) {
            if (editor->focusPolicy() == Qt::WheelFocus) {
                const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
                editor->stepBy((delta.y() != 0 ? delta.y() : delta.x()) > 0 ? 1 : -1);
                event->accept();
            } else {
                event->ignore();
            }
            return true;
        }
        break;
    case QEvent::WindowTitleChange:
        UpdateWindowTitle();
        break;
    case QEvent::WindowStateChange:
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
        if (m_ui->presetsPanel) {
            m_ui->presetsPanel->SetState(windowState());
            m_ui->presetsPanel->RefreshPresetsList();
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void MainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_ui->centralWidget) {
        m_ui->retranslateUi(this);
        UpdateWindowTitle();
        m_percentText = tr("%1%").arg(m_totalPercent);
        // A conversion page not built yet gets the new language when it is built.
        if (m_conversionUi) {
            m_conversionUi->retranslateUi(m_conversionPage);
            m_conversionUi->remainingTimeLabel->setText(
                QCoreApplication::translate("MainFormClass", m_remainingTimeText.toUtf8().constData()));
            m_conversionUi->totalProgressLabel->setText(
                QCoreApplication::translate("MainFormClass", m_percentText.toUtf8().constData()));
        }
        m_localesMenu->setTitle(QCoreApplication::translate("MainFormClass", " Language"));
        if (m_lookAndFeelHandler)
            m_lookAndFeelHandler->Refresh();
        InitTrayMenu();
        InitSettingsMenu();
    }
    QMainWindow::changeEvent(event);
}

bool ValidWidgetChecker(QWidget* widget)
{
    return qobject_cast<MainForm*>(widget) != nullptr;
}

} // namespace Brenic

// Fills the preset browser from the shipped catalogue the way the presets controller does, prints
// how long each fill takes, and, given a folder, saves there a picture of the screen with each page
// and with each popup open (a group's presets with acceleration marks, the search list, a tip).
//   bench_presets [picture folder]          (under Xvfb for pictures a user would see:
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench_presets /tmp/shots)
#include "Presets/AccelerationCapabilitiesHandler.h"
#include "Presets/PresetFormatGroups.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsFiller.h"
#include "Presets/PresetsWidget.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace Brenic;

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

template <class F>
double Milliseconds(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QFile style(REELSMITH_SOURCE_DIR "/resources/themes/Dark/style.qss");
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    SP<ClientAPI::PresetStorage> store = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
    store->LoadPresets();

    // A window like the main window's lower part: room above the browser for its popups.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* browser = new PresetsWidget(&window);
    layout->addWidget(browser);
    browser->Initialize(store);

    PresetsFiller filler(store);
    std::map<PresetGroupType, PresetsFiller::GroupMap> groups;
    std::printf("fill (ms): ");
    std::printf("popular %.1f, ", Milliseconds([&] { filler.FillFeaturedList(browser->GetListWidgetByGroup(PresetGroupType::Popular), {}); }));
    const std::pair<PresetGroupType, std::function<bool(std::string)>> pages[] = {
        {PresetGroupType::Devices, nullptr}, {PresetGroupType::Video, isVideoFormat},
        {PresetGroupType::Audio, isAudioFormat}, {PresetGroupType::Images, nullptr}, {PresetGroupType::Users, nullptr}};
    for (const auto& [group, accept] : pages)
        std::printf("page %d %.1f, ", int(group), Milliseconds([&, group = group, accept = accept] {
                        filler.FillPresets(browser->GetListWidgetByGroup(group), groups[group], group,
                                           accept ? accept : [](std::string) { return true; });
                    }));
    std::printf("search list of %zu %.1f\n", store->GetPresets().size(),
                Milliseconds([&] { filler.FillSearchList(browser->GetSearchList(), store->GetPresets()); }));
    browser->UpdateUserPresetsTab();

    // The controller's answer to a group tile: the group's presets, first one nearest the tile.
    QObject::connect(browser, &PresetsWidget::GroupItemActivated, browser, [&](QListWidgetItem* tile) {
        const PresetGroupType page = PresetGroupType(browser->findChild<QStackedWidget*>("stackedWidget")->currentIndex());
        std::vector<std::string> ids = groups[page][tile->data(PresetItemGroupTagRole).toString().toStdString()];
        std::reverse(ids.begin(), ids.end());
        browser->ShowPresetGroup(ids, tile->listWidget()->visualItemRect(tile));
    });
    // This machine has no hardware encoder: show every kind of mark on a few presets.
    browser->GetAccelerationHandler()->SetPresetsCapabilities({{"mkv_h264_original", ITranscoderDataItemInfo::FEATURE_RAPIDCOPY},
                                                               {"mkv_h264_1080p", ITranscoderDataItemInfo::FEATURE_NVENC},
                                                               {"mkv_h265_1080p", ITranscoderDataItemInfo::FEATURE_CUDA},
                                                               {"mkv_h264_720p", ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE}});

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen.left() + 40, screen.top() + 40, std::min(1400, screen.width() - 80), 700);
    window.show();
    Settle();
    if (shots.isEmpty())
        return 0;
    QDir().mkpath(shots);
    int saved = 0;
    const auto shoot = [&](const QString& name) {
        Settle();
        const QString file = QDir(shots).filePath(name + ".png");
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(file))
            ++saved;
        std::printf("%s\n", qPrintable(file));
    };
    const char* names[] = {"popular", "devices", "video", "audio", "images", "users"};
    for (int page = 0; page <= 5; ++page) {
        browser->SetDisplayMode(PresetsWidget::DisplayMode(page));
        shoot(QString("page-%1-%2").arg(page).arg(names[page]));
    }
    const std::pair<PresetsWidget::DisplayMode, int> popups[] = {
        {PresetsWidget::Video, 1}, {PresetsWidget::Devices, 0}, {PresetsWidget::Audio, 0}, {PresetsWidget::Images, 2}};
    for (const auto& [mode, row] : popups) {
        browser->SetDisplayMode(mode);
        QListWidget* list = browser->GetListWidgetByGroup(PresetGroupType(int(mode)));
        emit list->itemClicked(list->item(row));
        shoot(QString("popup-%1-%2").arg(names[int(mode)]).arg(row));
        browser->findChild<QListWidget*>("m_popupPresetsList")->hide();
    }
    browser->SetDisplayMode(PresetsWidget::Popular);
    auto* search = browser->findChild<QLineEdit*>("search");
    search->setText("1080p");
    emit search->returnPressed();
    shoot("search-1080p");
    browser->GetSearchList()->hide();
    browser->ShowAutoDetectTooltip();
    shoot("tip-autodetect");
    return saved == 12 ? 0 : 1;
}

// reelsmith-player-window [--check] [--fullscreen] [--crop] [--watermark] [--captions] [--trim] [CLIP]: the preview as the player window puts it
// together: the picture over the control panel, through the player controller on a conversion item
// (the "mp4" preset's output view), playing over and over. Without a clip a generated test picture
// with a tone plays. --fullscreen switches to full screen after a second (as the panel's button
// does). --crop opens the crop effect's frame over the source's picture (the input view), as the
// crop page does; with --check it then also drags the frame on the picture and checks that its new
// place is reported and playback goes on. --watermark shows a generated image watermark's frame over
// the converted result (the output view), --captions a caption's. --trim shows the trim tool bar with cut markers at 2 s,
// 5 s and 8 s, the fragment from 8 s cut out. With --check it exits after two seconds of playing: 0 when the picture shows, the panel
// shows the pause look and the timeline has moved on, 1 otherwise.
#include "Effect/PlayerEffectCoordinator.h"
#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"
#include "Player/PlayerSettings.h"
#include "Player/TrimController.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "player/VideoPlaybackWindow.h"
#include "util/StringSerialization.h"
#include "framework/SettingsManager.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <tuple>

using namespace Brenic;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll("--check") > 0;
    const bool fullscreen = args.removeAll("--fullscreen") > 0;
    const bool crop = args.removeAll("--crop") > 0;
    const bool trimming = args.removeAll("--trim") > 0;
    const bool watermark = args.removeAll("--watermark") > 0;
    const bool captions = args.removeAll("--captions") > 0;
    QTemporaryDir dir;
    QString clip = args.value(0);
    if (clip.isEmpty()) {
        clip = dir.filePath("Test picture.mkv");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=1280x720:rate=25:duration=12", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=12", "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", clip});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "could not make the clip\n");
            return 2;
        }
    }

    App::SettingsManager settings("PlayerWindowProgram", "Reelsmith", false);
    settings.Remove(Settings::audioVolume);
    settings.Remove(Settings::audioIsMuted);
    TranscoderModel model(1);
    model.AddItem(ioPath(clip.toStdString()), ioPath(dir.path().toStdString()), "",
                  Brenic::Test::Catalogue()->GetPreset("mp4"));
    model.WaitForAnalysis();
    if (model.GetItemUids().empty()) {
        std::fprintf(stderr, "the clip was not taken\n");
        return 2;
    }
    const std::string uid = model.GetItemUids().back();

    QWidget window;
    window.setWindowTitle("Reelsmith player");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* stack = new QStackedWidget(&window);
    auto* noVideo = new QLabel("No picture", stack);
    noVideo->setAlignment(Qt::AlignCenter);
    stack->addWidget(noVideo);
    stack->addWidget(new QWidget(stack));
    auto* unplayable = new QLabel("The file cannot be played", stack);
    unplayable->setAlignment(Qt::AlignCenter);
    stack->addWidget(unplayable);
    layout->addWidget(stack, 1);
    auto* panel = new PlayerControlPanel(&window);
    layout->addWidget(panel);

    PlayerController controller(model, &settings);
    controller.SetPlayerStackedWidget(stack);
    controller.SetPlaybackControlPanel(panel);
    controller.Initialize();
    controller.playbackEnabled = true;
    // The player window's part: the panel's full-screen button switches the window.
    QObject::connect(&controller, &PlayerController::FullscreenStateChanged, &window, [&](bool on) {
        on ? window.showFullScreen() : window.showNormal();
        controller.ToggleFullScreen(on);
    });
    window.resize(960, 640);
    window.show();
    controller.SetFileForPlayback(uid);
    // Where the frame is reported to be (relative to the picture).
    struct FrameReport : IEffectParameterChangeHandler {
        QRectF frame;
        void OnEffectParameterChanged(GUIEffectId, const Core::Property& p) override
        {
            frame = QRectF(p[GUI_EFFECT_SELECTION_FRAME_X].GetDouble(), p[GUI_EFFECT_SELECTION_FRAME_Y].GetDouble(),
                           p[GUI_EFFECT_SELECTION_FRAME_WIDTH].GetDouble(), p[GUI_EFFECT_SELECTION_FRAME_HEIGHT].GetDouble());
        }
    } report;
    PlayerEffectCoordinator* overlays = nullptr;
    if (crop) {
        // What the crop page does: the source's view, the frame, the effect's settings.
        overlays = PlayerEffectCoordinator::AttachToPlayer(controller);
        overlays->GetEffectChangeHandlerList().RegisterEventHandler(&report);
        controller.SetPlayerViewMode(PlayerViewMode::Input);
        controller.OnEffectPageActivated(GUI_EFFECT_CROP);
        Core::Property tree(GUI_EFFECT_CROP);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.15);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.2);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.6);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.55);
        QObject::connect(&controller, &PlayerController::RequestEffectSettings, overlays,
                         [overlays, tree] { overlays->OnEffectParameterChanged(GUI_EFFECT_CROP, tree); });
        overlays->OnEffectParameterChanged(GUI_EFFECT_CROP, tree);
        controller.OnNeedRebuildNet();
    }
    if (watermark && !overlays) {
        // What the watermark page does once an image is chosen.
        QImage logo(240, 120, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        {
            QPainter painter(&logo);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(255, 255, 255, 200));
            painter.setPen(QPen(QColor(20, 60, 160), 6));
            painter.drawRoundedRect(QRectF(4, 4, 232, 112), 18, 18);
            painter.setFont(QFont("DejaVu Sans", 34, QFont::Bold));
            painter.drawText(logo.rect(), Qt::AlignCenter, "Logo");
        }
        const QString path = dir.filePath("logo.png");
        logo.save(path);
        overlays = PlayerEffectCoordinator::AttachToPlayer(controller);
        controller.OnEffectPageActivated(GUI_EFFECT_WATERMARK);
        Core::Property tree(GUI_EFFECT_WATERMARK);
        tree.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, path.toStdString());
        tree.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
        tree.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, 60LL);
        QObject::connect(&controller, &PlayerController::RequestEffectSettings, overlays,
                         [overlays, tree] { overlays->OnEffectParameterChanged(GUI_EFFECT_WATERMARK, tree); });
        overlays->OnEffectParameterChanged(GUI_EFFECT_WATERMARK, tree);
        controller.OnNeedRebuildNet();
    }
    if (captions && !overlays) {
        // What the captions page sends.
        overlays = PlayerEffectCoordinator::AttachToPlayer(controller);
        controller.OnEffectPageActivated(GUI_EFFECT_CAPTIONS);
        Core::Property tree(GUI_EFFECT_CAPTIONS);
        tree.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Holiday 2026"));
        tree.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(QFont("DejaVu Sans", 40, QFont::Bold)));
        tree.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(QColor(255, 255, 255)));
        tree.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(QColor(0, 0, 0)));
        tree.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 0LL);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.1);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.75);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.5);
        tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.12);
        QObject::connect(&controller, &PlayerController::RequestEffectSettings, overlays,
                         [overlays, tree] { overlays->OnEffectParameterChanged(GUI_EFFECT_CAPTIONS, tree); });
        overlays->OnEffectParameterChanged(GUI_EFFECT_CAPTIONS, tree);
        controller.OnNeedRebuildNet();
    }
    auto trim = std::make_shared<TrimController>(model);
    if (trimming) {
        // What the trim page does: markers added at the play head, one fragment cut.
        trim->SetActiveItem(uid);
        panel->SetTrimController(trim);
        panel->ShowCutMarkers();
        QObject::connect(panel, &PlayerControlPanel::TranscodingRangeChanged, trim.get(), &TrimController::UpdateRanges);
        QObject::connect(trim.get(), &TrimController::TranscodingRangeChanged, panel, &PlayerControlPanel::ChangeTranscodingRange);
        QObject::connect(trim.get(), &TrimController::NeedRebuildNet, &controller, &PlayerController::OnNeedRebuildNet);
        controller.Engine().WaitIdle();
        QCoreApplication::processEvents();
        for (long long at : {2000000LL, 5000000LL, 8000000LL, 9000000LL}) {
            emit panel->GetProgress()->sliderPressed();
            panel->GetProgress()->setValue(at);
            emit panel->GetProgress()->sliderReleased();
            panel->OnAddMarker();
        }
        emit panel->GetProgress()->sliderPressed();
        panel->GetProgress()->setValue(8500000LL);
        emit panel->GetProgress()->sliderReleased();
        panel->OnRemoveInterval();
        QCoreApplication::processEvents();
        emit panel->GetProgress()->sliderPressed();
        panel->GetProgress()->setValue(3500000LL);
        emit panel->GetProgress()->sliderReleased();
    }
    controller.StartPlayback();
    // Over and over.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        if (controller.GetStatus() == PlayState::Stopped)
            controller.StartPlayback();
    });
    again.start(300);
    if (fullscreen)
        QTimer::singleShot(1000, [&] { panel->GetFullscreenButton()->click(); });

    int result = 0;
    if (check) {
        QTimer::singleShot(2000, [&] {
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            QWidget* view = controller.VideoView();
            const QPoint middle = view ? view->mapTo(&window, view->rect().center()) : QPoint();
            const QColor colour = shot.pixelColor(middle);
            const bool picture = view && stack->currentIndex() == 1 && colour != QColor(28, 32, 42);
            const bool pauseLook = !panel->GetPlayPauseButton()->property("isPlay").toBool();
            const bool moved = panel->GetProgress()->value() > 0;
            const bool below = panel->isVisible() && panel->geometry().top() >= stack->geometry().bottom();
            std::printf("picture %d (middle %s), pause look %d, timeline %d, panel below %d\n", picture,
                        qPrintable(colour.name()), pauseLook, panel->GetProgress()->value(), below);
            result = picture && pauseLook && moved && below ? 0 : 1;
            if (overlays) {
                // The frame dragged on the picture (the mouse goes to the video window).
                QObject* target = Player::VideoViewInputTarget(view);
                const QRectF work = overlays->CurrentPresenter()->GetWorkRect();
                const QPointF from(work.x() + 0.45 * work.width(), work.y() + 0.475 * work.height());
                const QPointF to = from + QPointF(40, 20);
                const QRectF was = report.frame;
                for (auto [type, at, held] : {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
                                              std::tuple{QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)},
                                              std::tuple{QEvent::MouseButtonRelease, to, Qt::MouseButtons(Qt::NoButton)}}) {
                    QMouseEvent event(type, at, Qt::LeftButton, held, Qt::NoModifier);
                    QApplication::sendEvent(target, &event);
                }
                const bool dragged = std::abs(report.frame.x() - (was.x() + 40 / work.width())) < 1e-6 &&
                                     std::abs(report.frame.y() - (was.y() + 20 / work.height())) < 1e-6;
                const bool playing = !panel->GetPlayPauseButton()->property("isPlay").toBool();
                std::printf("frame %s: (%.3f, %.3f) -> (%.3f, %.3f), still playing %d\n",
                            Player::VideoViewUsesOpenGL() ? "on the OpenGL window" : "on the raster view", was.x(), was.y(),
                            report.frame.x(), report.frame.y(), playing);
                if (!dragged || !playing)
                    result = 1;
            }
            app.quit();
        });
    }
    app.exec();
    return result;
}

// reelsmith-preview-window [--check] [CLIP]: plays a clip (without one, a generated test picture
// with a tone) in a window through the preview's engine and video view, over and over. With
// --check it exits after a second of playing: 0 when the window shows the picture (what the
// screen holds there is not the background), 1 otherwise.
#include "player/DecodedStreams.h"
#include "player/MediaSource.h"
#include "player/PlaybackNet.h"
#include "player/PlayerSystem.h"
#include "player/VideoPlaybackWindow.h"
#include "player/VideoSurface.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace Brenic;

namespace {

// Plays again from the start at the end of the stream.
class Looper : public Player::IPlayerEventObserver {
public:
    std::shared_ptr<Player::PlayerSystem> player;
    void HandlePosChange(Player::avTime) override {}
    void HandleStatusChange(Player::IPlayerControl::Statuses status) override
    {
        if (status == Player::IPlayerControl::psPlaybackStoppedOnEOS) {
            player->Seek(0);
            player->Play();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll("--check") > 0;
    QTemporaryDir dir;
    QString clip = args.value(0);
    if (clip.isEmpty()) {
        clip = dir.filePath("clip.mkv");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=640x360:rate=25:duration=3", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", clip});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "could not make the clip\n");
            return 2;
        }
    }

    QWidget window;
    window.setWindowTitle("Reelsmith preview");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto surface = std::make_shared<Player::VideoSurface>();
    QWidget* view = Player::CreateVideoView(surface, &window);
    layout->addWidget(view, 1);
    auto* caption = new QLabel(Player::VideoViewUsesOpenGL() ? "OpenGL view" : "Raster view", &window);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    window.resize(800, 500);
    window.show();

    Looper looper;
    auto player = Player::PlayerSystem::Create();
    looper.player = player;
    player->RegisterObserver(&looper);
    player->SetVideoRenderer(surface);
    player->SetAudioRenderer(Player::AudioOutputDevice::Create());
    Player::PlaybackItem item;
    item.path = ioPath(clip.toStdString());
    Player::PlaybackIntermediatePinRegistrar registrar;
    {
        Player::MediaSource probe(item.path);
        item.videoStream = av_find_best_stream(probe.Context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        item.audioStream = av_find_best_stream(probe.Context(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    Player::PlaybackNet net = Player::PlaybackNet::Build(item, registrar);
    player->SetStreams(net.video, net.audio);
    player->Play();

    int result = 0;
    if (check) {
        QTimer::singleShot(1500, [&] {
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            const QRect area = view->geometry();
            // The middle of the view holds the picture, not the background colour.
            const QColor middle = shot.pixelColor(area.center());
            const bool picture = surface->FramesRendered() > 10 && middle != QColor(28, 32, 42);
            std::printf("%s view, %d frames, middle %s\n", Player::VideoViewUsesOpenGL() ? "OpenGL" : "raster",
                        surface->FramesRendered(), qPrintable(middle.name()));
            result = picture ? 0 : 1;
            app.quit();
        });
    }
    app.exec();
    player.reset();
    return result;
}

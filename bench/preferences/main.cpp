// Shows the Preferences dialog as the program would, on throw-away settings stores, and saves a
// picture of each of its pages. With --accelerated a fake codec factory offers every accelerator,
// so that the hardware choices appear too (one partly enabled, one not usable); with --show the dialog stays open (for a screenshot of
// the whole screen under Xvfb) instead.
//   bench_preferences OUTDIR [--accelerated] [--show]

#include "Preferences/SettingsDialog.h"
#include "common/BenchApplication.h"
#include "engine/EngineSettings.h"
#include "support/FakeCodecFactory.h"

#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Brenic;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [--accelerated] [--show]\n", argv[0]);
        return 2;
    }
    bool accelerated = false, show = false;
    for (int i = 2; i < argc; ++i) {
        accelerated = accelerated || std::strcmp(argv[i], "--accelerated") == 0;
        show = show || std::strcmp(argv[i], "--show") == 0;
    }
    Bench::BenchApplication bench(argc, argv);
    bench.Settings()->SetString(Settings::watchFolderDirectory, QDir::homePath().toStdString());

    std::optional<Test::ScopedCodecFactory> fake;
    if (accelerated) {
        fake.emplace();
        // NVIDIA usable and partly switched off (a partially checked box), Intel installed but not
        // usable (a disabled box).
        (*fake)->AddDecoder("h264", "h264_cuvid", true, true);
        (*fake)->AddDecoder("hevc", "hevc_cuvid", true, true);
        (*fake)->AddEncoder("h264", "h264_nvenc", true, true);
        (*fake)->AddEncoder("h264", "h264_qsv", true, false);
        Core::CoreManager::Instance().GetDecoderPolicy()->SetEnabled("hevc_cuvid", false);
    }

    SettingsDialog dialog(nullptr);
    dialog.UpdateSettings();
    if (show)
        return dialog.exec() == QDialog::Accepted ? 0 : 1;

    dialog.show();
    QApplication::processEvents();
    auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        const QString file = QString("%1/preferences-%2%3.png")
                                 .arg(QString::fromLocal8Bit(argv[1]), tabs->widget(i)->objectName(),
                                      accelerated ? "-accelerated" : "");
        if (!dialog.grab().save(file))
            return 1;
        std::printf("%s %dx%d\n", file.toLocal8Bit().constData(), dialog.width(), dialog.height());
    }
    return 0;
}

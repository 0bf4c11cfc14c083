// reelsmith-effect-pages [--empty]: the watermark switcher on its two tabs and the subtitles page,
// side by side in columns as wide as the effects panel, under the application's style sheet and
// filled as the controller and a row with one subtitle stream would fill them (--empty: as they
// are before anything fills them); beside them the effects panel itself on its subtitles page, with
// a row's answer of two streams. A program to look at.
#include "Application/ApplicationResources.h"
#include "Application/Constants.h"
#include "EffectPanels/CaptionsSettingsWidget.h"
#include "EffectPanels/EffectsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/WatermarkSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "proc/FilterSettings.h"
#include "util/StringSerialization.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Brenic;

namespace {

QWidget* Column(QWidget* page, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setFixedWidth(303);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 15, 16, 10);
    layout->addWidget(page);
    layout->addStretch();
    return column;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitializeApplicationResources();
    QFile style(REELSMITH_STYLE_SHEET);
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    const bool empty = app.arguments().contains("--empty");
    QTemporaryDir dir;
    const QString logo = dir.filePath("logo.png");
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 64, 32, QColor(200, 40, 40));
    image.save(logo);

    QWidget window;
    window.setWindowTitle("Effect pages");
    auto* row = new QHBoxLayout(&window);

    auto* captionsTab = new WatermarkWidget(&window);
    Core::Property captions(GUI_EFFECT_CAPTIONS);
    captions.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Summer holiday 2026"));
    captions.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(QFont("DejaVu Sans", 28)));
    captions.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(QColor(255, 220, 0)));
    captions.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(QColor(0, 0, 0)));
    captions.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 64LL);
    if (!empty)
        captionsTab->GetCaptionsSettingsWidget()->OnEffectSettingsChanged(captions);
    row->addWidget(Column(captionsTab, &window));

    auto* imageTab = new WatermarkWidget(&window);
    imageTab->findChild<QToolButton*>("image")->click();
    Core::Property watermark(GUI_EFFECT_WATERMARK);
    watermark.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, logo.toStdString());
    watermark.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
    watermark.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, 127LL);
    if (!empty)
        imageTab->GetWatermarkSettingsWidget()->OnEffectSettingsChanged(watermark);
    row->addWidget(Column(imageTab, &window));

    auto* subtitles = new SubtitlesSettingsWidget(&window);
    subtitles->AddItems({"English (SubRip)", "No Subtitles", "Add Subtitle..."});
    subtitles->SetCurrentIndex(empty ? 1 : 0);
    Proc::SettingsSubtitleDrawer drawer;
    drawer.verticalAlignment = Proc::SettingsSubtitleDrawer::V_TOP;
    drawer.timeShift = 1500000;
    drawer.verticalPosition = 10;
    if (!empty)
        subtitles->OnEffectSettingsChanged(Proc::Settings2Property(drawer));
    row->addWidget(Column(subtitles, &window));

    auto* panel = new EffectsWidget(&window);
    panel->ShowEffectSettings(GUI_EFFECT_SUBTITLES);
    panel->OnSubtitlesListClearRequested();
    panel->OnGotSubtitlesList({"English (SubRip)", "French (ASS)", "No Subtitles", "Add Subtitle..."});
    panel->OnSubtitlesIndexSelected(1);
    panel->OnEncodingSelected("utf-8");
    row->addWidget(panel);

    window.show();
    return app.exec();
}

// The effect pages through the real controller, model, player and conversion: an image chosen on
// the watermark page at 50 % transparency and a caption with an outline, placed on the video and
// applied, show in the output view and in the converted file where their frames are; subtitles
// placed on the subtitles page are drawn into the picture where the page says, from the item's own
// stream and from an added subtitle file.
#include "EffectPanels/CaptionsSettingsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/WatermarkSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectController.h"
#include "PageHarness.h"
#include "Player/PlayerController.h"
#include "platform/conversion/ConversionTestSupport.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"
#include "presets/MakeOutputSettings.h"
#include "widgets/RColorPicker.h"
#include "widgets/TextEditWithPlaceholder.h"

#include <QFontDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>

using namespace Brenic;

namespace {

class EffectPagesRoadTest : public Test::ClipSuite<EffectPagesRoadTest> {
public:
    // A plain gray picture, every picture a key frame, so that a seek shows exactly that picture.
    // The same with a subtitle stream, and a subtitle file to add: each shows one line for the
    // whole second.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        for (const char* name : {"inside.srt", "added.srt"}) {
            std::ofstream srt(dir.File(name));
            srt << "1\n00:00:00,000 --> 00:00:01,000\nMMMMMMMM\n\n";
        }
        return TestClips::Ffmpeg("-f lavfi -i color=c=0x808080:size=320x240:rate=25:duration=1 -c:v libx264 "
                                 "-preset ultrafast -g 1 -pix_fmt yuv420p " + dir.Quoted("gray.mkv")) &&
               TestClips::Ffmpeg("-i " + dir.Quoted("gray.mkv") + " -i " + dir.Quoted("inside.srt") +
                                 " -map 0 -map 1 -c:v copy -c:s srt " + dir.Quoted("subtitled.mkv"));
    }
};

// The editor as the player window puts it together: the model's item playing in the output view
// through the controller, the watermark switcher joined to the controller.
struct Editor : Test::AnsweredDialogs {
    explicit Editor(const ioPath& clip, const std::string& folder)
        : model(1),
          controller(&model, settings),
          player(controller, settings.get(), Player::AudioOutputDevice::Create(true))
    {
        model.AddItem(clip, ioPath(folder), "", Brenic::Test::Catalogue()->GetPreset("mp4"));
        model.WaitForAnalysis();
        uid = model.GetItemUids().back();
        for (int i = 0; i < 3; ++i)
            stack.addWidget(new QLabel(QString("page %1").arg(i)));
        player.SetPlayerStackedWidget(&stack);
        player.Initialize();
        QObject::connect(&controller, &EffectController::VisibleChangesApplied, &player,
                         &PlayerController::OnVisibleEffectChange);
        QObject::connect(&controller, &EffectController::NeedRebuildNet, &player, &PlayerController::OnNeedRebuildNet);
        switcher.setEffectController(&controller);
        player.SetPlayerViewMode(PlayerViewMode::Output);
        controller.ChangeSelectedItems({uid});
        controller.ChangePlayingItem(uid);
        player.SetFileForPlayback(uid);
    }
    // The frame moved on the video (relative to the 320x240 picture).
    void PlaceFrame(const GUIEffectId& effect, const QRectF& frame)
    {
        Core::Property geometry(effect);
        geometry.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, frame.x());
        geometry.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, frame.y());
        geometry.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, frame.width());
        geometry.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, frame.height());
        geometry.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, 320.0);
        geometry.SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, 240.0);
        geometry.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, 320.0 / 240.0);
        controller.OnEffectParameterChanged(effect, geometry);
    }
    QImage Shown()
    {
        player.Engine().WaitIdle();
        QCoreApplication::processEvents();
        player.Engine().Seek(400000);
        player.Engine().WaitIdle();
        return player.Surface()->CurrentImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Converted(const std::string& name)
    {
        const TranscoderDataItemInfo item = model.GetItem(uid);
        Media::ConversionJob job;
        job.settings = Conf::MakeOutputSettings(*item.GetPreset());
        job.settings.video.quality = 18;
        job.inputs = {MakeConversionInput(item, job.settings)};
        const std::string out = name + ".mp4";
        job.outputPath = job.temporaryOutputPath = ioPath(out);
        const ConversionTest::WorkerResult r = ConversionTest::RunWorker(job, QString::fromStdString(out + ".job"));
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        const QString picture = QString::fromStdString(out + ".png");
        EXPECT_TRUE(ConversionTest::RunFfmpeg({"-ss", "0.4", "-i", QString::fromStdString(out), "-frames:v", "1", picture}));
        return QImage(picture).convertToFormat(QImage::Format_RGB32);
    }

    TranscoderModel model;
    EffectController controller;
    QStackedWidget stack;
    PlayerController player;
    WatermarkWidget switcher;
    std::string uid;
};

// The mean colour of a rectangle of the picture.
QColor Mean(const QImage& image, const QRect& area)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Half red over the gray picture: about (192, 64, 64).
void ExpectHalfRed(const QColor& c)
{
    EXPECT_NEAR(c.red(), 192, 16);
    EXPECT_NEAR(c.green(), 64, 16);
    EXPECT_NEAR(c.blue(), 64, 16);
}

void ExpectGray(const QColor& c)
{
    EXPECT_NEAR(c.red(), 128, 10);
    EXPECT_NEAR(c.green(), 128, 10);
    EXPECT_NEAR(c.blue(), 128, 10);
}

} // namespace

TEST_F(EffectPagesRoadTest, AnImageChosenOnThePageShowsAtHalfTransparencyWhereItsFrameIs)
{
    if (NotSetUp())
        return;
    Editor editor(P("gray.mkv"), s_dir->Path().string());
    const QString logo = QString::fromStdString(File("logo.png"));
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(logo));

    editor.switcher.findChild<QToolButton*>("image")->click();
    ASSERT_EQ(editor.controller.GetActiveEffectId(), GUI_EFFECT_WATERMARK);
    WatermarkSettingsWidget* page = editor.switcher.GetWatermarkSettingsWidget();

    // A text file named like a picture: refused, and nothing changes.
    const QString notes = QString::fromStdString(File("notes.png"));
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("These are notes.\n");
    }
    editor.files << notes;
    page->findChild<QToolButton*>("browse")->click();
    EXPECT_EQ(editor.alerts, QStringList{"Invalid watermark image | Invalid watermark image"});
    EXPECT_FALSE(editor.controller.HasPendingChanges());

    editor.files << logo;
    page->findChild<QToolButton*>("browse")->click();
    auto* counter = page->findChild<QSpinBox*>("transparencyCounter");
    counter->setValue(50);
    emit counter->editingFinished();
    // The frame: a quarter of the picture's width and height, right of the middle, at the top.
    editor.PlaceFrame(GUI_EFFECT_WATERMARK, QRectF(0.5, 0.1, 0.25, 0.25));
    ASSERT_TRUE(editor.controller.HasPendingChanges());
    editor.controller.ApplyChanges();
    ASSERT_FALSE(editor.controller.HasPendingChanges());

    // While the watermark is edited the frame over the video shows it; once another effect is
    // edited the output view draws it into the picture.
    editor.controller.ActivateRotate();
    // The image keeps its shape: 80 by 60 pixels from (160, 24).
    const QRect inside(170, 34, 60, 40);
    const QRect outside(20, 150, 100, 60);
    const QImage shown = editor.Shown();
    ASSERT_EQ(shown.size(), QSize(320, 240));
    ExpectHalfRed(Mean(shown, inside));
    ExpectGray(Mean(shown, outside));
    const QImage written = editor.Converted(File("watermark"));
    ASSERT_EQ(written.size(), QSize(320, 240));
    ExpectHalfRed(Mean(written, inside));
    ExpectGray(Mean(written, outside));
}

TEST_F(EffectPagesRoadTest, SubtitlesPlacedOnThePageAreMarkedToBeDrawnIntoThePicture)
{
    if (NotSetUp())
        return;
    Editor editor(P("subtitled.mkv"), s_dir->Path().string());
    SubtitlesSettingsWidget page;
    page.setEffectController(&editor.controller);
    page.SetItem(editor.uid);
    editor.controller.ActivateSubtitles();
    ASSERT_EQ(editor.controller.GetActiveEffectId(), GUI_EFFECT_SUBTITLES);
    const auto drawer = [&editor] {
        const auto streams = editor.model.GetItem(editor.uid).GetEnabledVideoStreams();
        return streams.empty() ? std::optional<Core::Property>()
                               : ClientAPI::FindEffectInList(streams.front()->GetEffectList(),
                                                             Proc::IFilterSubtitleDrawer::CLASS_ID);
    };
    auto* alignment = page.findChild<QComboBox*>("aligmentCombo");
    auto* position = page.findChild<QSpinBox*>("verticalSpin");
    // Looking at the page changes nothing.
    EXPECT_FALSE(drawer());

    alignment->setCurrentIndex(alignment->findText("Top"));
    position->setValue(12);
    EXPECT_FALSE(editor.controller.HasPendingChanges()) << "subtitle edits are applied at once";
    ASSERT_TRUE(drawer());
    ASSERT_TRUE(drawer()->ChildExists(Proc::SettingsSubtitleDrawer::CLASS_ID));
    const Proc::SettingsSubtitleDrawer stored =
        Proc::Property2SettingsSubtitleDrawer(drawer()->GetChild(Proc::SettingsSubtitleDrawer::CLASS_ID));
    EXPECT_EQ(stored.verticalAlignment, Proc::SettingsSubtitleDrawer::V_TOP);
    EXPECT_EQ(stored.horizontalAlignment, Proc::SettingsSubtitleDrawer::H_DEFAULT);
    EXPECT_EQ(stored.verticalPosition, 12);
    // The page shows what the controller answers.
    EXPECT_EQ(alignment->currentText(), "Top");
    EXPECT_EQ(position->value(), 12);
}

namespace {

struct Counts {
    int fill = 0, outline = 0;
};

// Pixels near the caption's yellow fill and near its blue outline, in and out of an area.
Counts Count(const QImage& image, const QRect& area, bool inside)
{
    Counts c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (area.contains(x, y) != inside)
                continue;
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 190 && qGreen(p) > 190 && qBlue(p) < 90)
                ++c.fill;
            if (qBlue(p) > 170 && qRed(p) < 90 && qGreen(p) < 90)
                ++c.outline;
        }
    }
    return c;
}

// Opens the captions page as the tool bar's watermark button does (the switcher starts on its
// captions tab), types "HI" and picks a yellow text with a blue outline.
CaptionsSettingsWidget* TypeYellowCaptionOutlinedBlue(Editor& editor)
{
    editor.controller.ActivateWatermark();
    editor.switcher.UpdateActiveEffect();
    CaptionsSettingsWidget* page = editor.switcher.GetCaptionsSettingsWidget();
    QTest::keyClicks(page->findChild<Gui::TextEditWithPlaceholder*>("captionsTextEdit"), "HI");
    Gui::RColorPicker::SetChooser([](const QColor&, QWidget* picker) {
        return picker->objectName() == "textColorPicker" ? QColor(255, 255, 0) : QColor(0, 0, 255);
    });
    page->findChild<Gui::RColorPicker*>("textColorPicker")->click();
    page->findChild<Gui::RColorPicker*>("outlineColorPicker")->click();
    Gui::RColorPicker::SetChooser(nullptr);
    return page;
}

} // namespace

TEST_F(EffectPagesRoadTest, ACaptionWithAnOutlineShowsWhereItsFrameIs)
{
    if (NotSetUp())
        return;
    Editor editor(P("gray.mkv"), s_dir->Path().string());
    CaptionsSettingsWidget* const page = TypeYellowCaptionOutlinedBlue(editor);
    ASSERT_EQ(editor.controller.GetActiveEffectId(), GUI_EFFECT_CAPTIONS);
    QFont bold("DejaVu Sans", 40);
    bold.setBold(true);
    CaptionsSettingsWidget::SetFontDialogAnswer([&](QFontDialog& dialog) {
        dialog.setCurrentFont(bold);
        dialog.accept();
        return dialog.result();
    });
    page->findChild<QToolButton*>("selectFont")->click();
    CaptionsSettingsWidget::SetFontDialogAnswer(nullptr);
    // The lower part of the picture.
    editor.PlaceFrame(GUI_EFFECT_CAPTIONS, QRectF(0.1, 0.55, 0.8, 0.35));
    ASSERT_TRUE(editor.controller.HasPendingChanges());
    editor.controller.ApplyChanges();
    ASSERT_FALSE(editor.controller.HasPendingChanges());
    editor.controller.ActivateRotate();

    const QRect frame(32, 132, 256, 84);
    const QRect outside = frame.adjusted(-4, -4, 4, 4);
    for (const QImage& picture : {editor.Shown(), editor.Converted(File("captions"))}) {
        ASSERT_EQ(picture.size(), QSize(320, 240));
        const Counts in = Count(picture, frame, true);
        EXPECT_GT(in.fill, 300) << "the letters' fill";
        EXPECT_GT(in.outline, 40) << "their outline";
        const Counts out = Count(picture, outside, false);
        EXPECT_EQ(out.fill, 0);
        EXPECT_EQ(out.outline, 0);
    }
}

// A user types a caption and never touches its frame on the video: the caption still shows in the
// preview and is written into the file, in a frame of its own.
TEST_F(EffectPagesRoadTest, ACaptionWhoseFrameWasNeverPlacedIsShownAndConverted)
{
    if (NotSetUp())
        return;
    Editor editor(P("gray.mkv"), s_dir->Path().string());
    TypeYellowCaptionOutlinedBlue(editor);
    ASSERT_EQ(editor.controller.GetActiveEffectId(), GUI_EFFECT_CAPTIONS);
    ASSERT_TRUE(editor.controller.HasPendingChanges());
    editor.controller.ApplyChanges();
    editor.controller.ActivateRotate();

    const QImage shown = editor.Shown();
    const QImage converted = editor.Converted(File("captions-unplaced"));
    for (const QImage* picture : {&shown, &converted}) {
        SCOPED_TRACE(picture == &shown ? "shown" : "converted");
        ASSERT_EQ(picture->size(), QSize(320, 240));
        EXPECT_GT(Count(*picture, picture->rect(), true).fill, 100) << "the letters' fill";
    }
}

namespace {

// Bright pixels (the subtitles' white letters) in the top and the bottom third of the picture.
std::pair<int, int> BrightTopAndBottom(const QImage& image)
{
    int top = 0, bottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 225)
                continue;
            if (y < image.height() / 3)
                ++top;
            else if (y >= image.height() * 2 / 3)
                ++bottom;
        }
    }
    return {top, bottom};
}

} // namespace

TEST_F(EffectPagesRoadTest, TheChosenSubtitlesAreBurntInWithThePagesAlignment)
{
    if (NotSetUp())
        return;
    Editor editor(P("subtitled.mkv"), s_dir->Path().string());
    SubtitlesSettingsWidget page;
    page.setEffectController(&editor.controller);
    page.SetItem(editor.uid);
    editor.controller.ActivateSubtitles();
    ASSERT_EQ(editor.controller.GetActiveEffectId(), GUI_EFFECT_SUBTITLES);
    auto* alignment = page.findChild<QComboBox*>("aligmentCombo");

    // The item's own subtitle stream (as its row chooses it), placed at the top.
    const TranscoderDataItemInfo item = editor.model.GetItem(editor.uid);
    ASSERT_EQ(item.GetSubtitleStreamList().size(), 1u);
    editor.model.SetSubtitlesStreamForItem(editor.uid, item.GetSubtitleStreamList().front());
    alignment->setCurrentIndex(alignment->findText("Top"));
    EXPECT_FALSE(editor.controller.HasPendingChanges()) << "subtitle edits are applied at once";
    const auto own = BrightTopAndBottom(editor.Converted(File("own-subtitles")));
    EXPECT_GT(own.first, 40);
    EXPECT_EQ(own.second, 0);

    // An added subtitle file, placed at the bottom.
    editor.model.AddExternalSubtitlesForItem(editor.uid, {P("added.srt")});
    editor.model.WaitForAnalysis();
    const TranscoderDataItemInfo added = editor.model.GetItem(editor.uid);
    ASSERT_EQ(added.GetSubtitleStreamList().size(), 2u);
    editor.model.SetSubtitlesStreamForItem(editor.uid, added.GetSubtitleStreamList().back());
    alignment->setCurrentIndex(alignment->findText("Bottom"));
    const auto external = BrightTopAndBottom(editor.Converted(File("added-subtitles")));
    EXPECT_EQ(external.first, 0);
    EXPECT_GT(external.second, 40);
}

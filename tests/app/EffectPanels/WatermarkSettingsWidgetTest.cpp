// The image watermark page against a stand-in for the controller's side of the page protocol: the
// image check on real files (a PNG, a text file named .png), the reset that precedes a new image,
// the transparency's two scales, what the path field shows after a discard, the remembered folder,
// and a refused image that must neither crash nor change anything.
#include "EffectPanels/WatermarkSettingsWidget.h"

#include "Application/Constants.h"
#include "PageHarness.h"
#include "engine/EngineSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Brenic;

namespace {

Core::Property WatermarkTree(const std::string& path, bool keep, long long transparency)
{
    Core::Property p(GUI_EFFECT_WATERMARK);
    p.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, path);
    p.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, keep);
    p.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, transparency);
    // The controller's tree carries the frame too; the page leaves it alone.
    p.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, 640LL);
    return p;
}

struct Page : Test::AnsweredDialogs {
    Page() : peer(WatermarkTree("", true, 0))
    {
        peer.Attach(&page);
        QObject::connect(&page, &WatermarkSettingsWidget::ResetEffect, [this] { peer.ResetEffect(); });
        png = dir.filePath("logo.png");
        QImage image(32, 16, QImage::Format_ARGB32);
        image.fill(QColor(255, 0, 0, 200));
        image.save(png);
        notImage = dir.filePath("notes.png");
        QFile text(notImage);
        text.open(QIODevice::WriteOnly);
        text.write("These are notes, not a picture.\n");
    }
    QLineEdit* Path() { return page.findChild<QLineEdit*>("filePathEdit"); }
    QSlider* Slider() { return page.findChild<QSlider*>("transparencySlider"); }
    QSpinBox* Counter() { return page.findChild<QSpinBox*>("transparencyCounter"); }
    QCheckBox* Keep() { return page.findChild<QCheckBox*>("keepAspectRatioCheckbox"); }
    bool ControlsEnabled() { return Slider()->isEnabled() && Counter()->isEnabled() && Keep()->isEnabled(); }
    bool ControlsDisabled() { return !Slider()->isEnabled() && !Counter()->isEnabled() && !Keep()->isEnabled(); }
    std::string Remembered() { return settings->GetString(Settings::lastWatermarkPath, "<unset>"); }
    void TypeCounter(int percent)
    {
        Counter()->setValue(percent);
        emit Counter()->editingFinished();
    }

    QTemporaryDir dir;
    QString png;
    QString notImage;
    WatermarkSettingsWidget page;
    Test::ProtocolPeer peer;
};

const std::string& PathOf(const Core::Property& p)
{
    return p.GetChild(GUI_EFFECT_WATERMARK_IMAGE_PATH).GetString();
}

} // namespace

TEST(WatermarkSettingsWidgetTest, TheImageCheckOpensTheFile)
{
    Page t;
    EXPECT_TRUE(WatermarkSettingsWidget::CheckFilename(t.png));
    EXPECT_FALSE(WatermarkSettingsWidget::CheckFilename(t.notImage));
    EXPECT_FALSE(WatermarkSettingsWidget::CheckFilename(t.dir.filePath("missing.png")));
    EXPECT_FALSE(WatermarkSettingsWidget::CheckFilename(QString()));
    // A playlist named like a picture would make the reader open what it lists.
    const QString playlist = t.dir.filePath("list.png");
    QFile list(playlist);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#EXTM3U\n#EXTINF:1,\n" + t.png + "\n").toUtf8());
    list.close();
    EXPECT_FALSE(WatermarkSettingsWidget::CheckFilename(playlist));
}

TEST(WatermarkSettingsWidgetTest, ANewPageShowsNoImageAndFillsSendNothing)
{
    Page t;
    EXPECT_TRUE(t.Path()->text().isEmpty());
    EXPECT_EQ(t.Path()->placeholderText(), "Click Browse to add an image file");
    EXPECT_EQ(t.Slider()->value(), 127);
    EXPECT_TRUE(t.ControlsDisabled());

    // The effect's defaults.
    t.peer.Send();
    EXPECT_TRUE(t.Path()->text().isEmpty());
    EXPECT_EQ(t.Slider()->value(), 0);
    EXPECT_EQ(t.Counter()->value(), 0);
    EXPECT_TRUE(t.ControlsDisabled());

    // An image at full transparency, keep ratio off.
    t.peer.working = WatermarkTree(t.png.toStdString(), false, 255);
    t.peer.Send();
    EXPECT_EQ(t.Path()->text(), t.png);
    EXPECT_EQ(t.Counter()->value(), 100);
    EXPECT_FALSE(t.Keep()->isChecked());
    EXPECT_TRUE(t.ControlsEnabled());
    // A stored path that is no picture leaves the controls off.
    t.peer.working = WatermarkTree(t.notImage.toStdString(), true, 10);
    t.peer.Send();
    EXPECT_TRUE(t.ControlsDisabled());
    EXPECT_TRUE(t.peer.received.empty());
}

TEST(WatermarkSettingsWidgetTest, AChosenImageResetsTheEffectFirst)
{
    Page t;
    t.peer.working = WatermarkTree(t.png.toStdString(), false, 200);
    t.peer.Send();
    t.files << t.png;
    t.page.findChild<QToolButton*>("browse")->click();

    EXPECT_EQ(t.peer.resets, 1);
    ASSERT_EQ(t.peer.received.size(), 1u);
    const Core::Property& sent = t.peer.received.back();
    ASSERT_EQ(sent.GetChildren().size(), 3u);
    EXPECT_EQ(sent.GetChildren()[0].GetName(), GUI_EFFECT_WATERMARK_IMAGE_PATH);
    EXPECT_EQ(sent.GetChildren()[1].GetName(), GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO);
    EXPECT_EQ(sent.GetChildren()[2].GetName(), GUI_EFFECT_WATERMARK_TRANSPARENCY);
    EXPECT_EQ(PathOf(sent), t.png.toStdString());
    // The earlier image's transparency and ratio flag are not carried over to the new one.
    EXPECT_EQ(sent.GetChild(GUI_EFFECT_WATERMARK_TRANSPARENCY).GetInt64(), 0);
    EXPECT_TRUE(sent.GetChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO).GetBool());
    EXPECT_TRUE(t.ControlsEnabled());
    EXPECT_TRUE(t.alerts.isEmpty());
    EXPECT_EQ(t.Remembered(), t.dir.path().toStdString());

    ASSERT_EQ(t.requests.size(), 1u);
    EXPECT_EQ(t.requests[0].kind, Gui::StandardDialogs::Kind::OpenFile);
    EXPECT_EQ(t.requests[0].caption, "Open File");
    EXPECT_EQ(t.requests[0].filter, "Images (*.BMP *.GIF *.JPG *.JPEG *.PNG *.PBM *.PGM *.PPM *.TIFF *.TIF)");
}

TEST(WatermarkSettingsWidgetTest, AFileThatIsNoImageShowsTheErrorAndChangesNothing)
{
    Page t;
    t.peer.working = WatermarkTree(t.png.toStdString(), true, 127);
    t.peer.Send();
    const Core::Property before = t.peer.working;
    t.files << t.notImage;
    t.page.findChild<QToolButton*>("browse")->click();

    EXPECT_EQ(t.alerts, QStringList{"Invalid watermark image | Invalid watermark image"});
    EXPECT_TRUE(t.peer.received.empty());
    EXPECT_EQ(t.peer.resets, 0);
    EXPECT_TRUE(t.peer.working == before);
    EXPECT_EQ(t.Path()->text(), t.png);
    // Its folder is remembered all the same.
    EXPECT_EQ(t.Remembered(), t.dir.path().toStdString());
}

TEST(WatermarkSettingsWidgetTest, TheDialogStartsInTheRememberedFolderAndCancellingChangesNothing)
{
    Page t;
    t.page.findChild<QToolButton*>("browse")->click();
    ASSERT_EQ(t.requests.size(), 1u);
    EXPECT_EQ(t.requests[0].folder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(t.Remembered(), "<unset>");
    EXPECT_TRUE(t.peer.received.empty());
    EXPECT_EQ(t.peer.resets, 0);

    t.settings->SetString(Settings::lastWatermarkPath, t.dir.path().toStdString());
    t.page.findChild<QToolButton*>("browse")->click();
    ASSERT_EQ(t.requests.size(), 2u);
    EXPECT_EQ(t.requests[1].folder, t.dir.path());
}

TEST(WatermarkSettingsWidgetTest, TheCounterAndTheSliderMapOntoEachOther)
{
    struct Case {
        int typed;
        int slider;
        int counter;
        bool sent;
    };
    // Slider 127 (the page's value here) stays put for 50 %: nothing is sent and 50 stays typed.
    const Case cases[] = {{50, 127, 50, false}, {100, 255, 100, true}, {1, 2, 0, true}, {50, 127, 49, true}};
    Page t;
    t.peer.working = WatermarkTree(t.png.toStdString(), true, 127);
    t.peer.Send();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t before = t.peer.received.size();
        t.TypeCounter(c.typed);
        EXPECT_EQ(t.Slider()->value(), c.slider);
        EXPECT_EQ(t.Counter()->value(), c.counter);
        ASSERT_EQ(t.peer.received.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(t.peer.received.back().GetChild(GUI_EFFECT_WATERMARK_TRANSPARENCY).GetInt64(), c.slider);
        }
    }
}

TEST(WatermarkSettingsWidgetTest, LeavingTheCounterThatShowsTheSlidersValueChangesNothing)
{
    // The counter finishes its editing on Return and again when the focus leaves it: the second
    // time it shows the slider's own percentage, which must not move the slider (49 % would be 124).
    Page t;
    t.peer.working = WatermarkTree(t.png.toStdString(), true, 255);
    t.peer.Send();
    t.TypeCounter(50);
    ASSERT_EQ(t.Slider()->value(), 127);
    ASSERT_EQ(t.Counter()->value(), 49);
    const size_t before = t.peer.received.size();
    for (int leave = 0; leave < 3; ++leave)
        emit t.Counter()->editingFinished();
    EXPECT_EQ(t.Slider()->value(), 127);
    EXPECT_EQ(t.Counter()->value(), 49);
    EXPECT_EQ(t.peer.received.size(), before);
}

TEST(WatermarkSettingsWidgetTest, AfterADiscardAnEmptyPathShowsTheLastFolder)
{
    struct Case {
        void (WatermarkSettingsWidget::*notice)();
        bool showsFolder;
    };
    const Case cases[] = {{&WatermarkSettingsWidget::EffectWasCanceled, true},
                          {&WatermarkSettingsWidget::EffectWasApplyed, false},
                          {&WatermarkSettingsWidget::EffectWasReseted, false}};
    for (const Case& c : cases) {
        Page t;
        t.settings->SetString(Settings::lastWatermarkPath, t.dir.path().toStdString());
        (t.page.*c.notice)();
        t.peer.Send();
        EXPECT_EQ(t.Path()->text(), c.showsFolder ? t.dir.path() : QString());
        EXPECT_TRUE(t.ControlsDisabled());
    }
}

TEST(WatermarkSettingsWidgetTest, ReturnInThePathField)
{
    // Empty: an empty path is sent.
    {
        Page t;
        t.peer.Send();
        QTest::keyClick(t.Path(), Qt::Key_Return);
        ASSERT_EQ(t.peer.received.size(), 1u);
        EXPECT_EQ(PathOf(t.peer.received[0]), "");
    }
    // A folder (shown after a discard): its parent is remembered and the dialog opens there.
    {
        Page t;
        const QString inner = t.dir.filePath("inner");
        QDir().mkpath(inner);
        t.settings->SetString(Settings::lastWatermarkPath, inner.toStdString());
        t.page.EffectWasCanceled();
        t.peer.Send();
        ASSERT_EQ(t.Path()->text(), inner);
        QTest::keyClick(t.Path(), Qt::Key_Return);
        EXPECT_EQ(t.Remembered(), t.dir.path().toStdString());
        ASSERT_EQ(t.requests.size(), 1u);
        EXPECT_EQ(t.requests[0].folder, t.dir.path());
    }
    // An image: reset, then sent.
    {
        Page t;
        t.peer.working = WatermarkTree(t.png.toStdString(), true, 90);
        t.peer.Send();
        QTest::keyClick(t.Path(), Qt::Key_Return);
        EXPECT_EQ(t.peer.resets, 1);
        ASSERT_EQ(t.peer.received.size(), 1u);
        EXPECT_EQ(PathOf(t.peer.received[0]), t.png.toStdString());
    }
}

TEST(WatermarkSettingsWidgetTest, AnImageTheControllerRefusesIsReportedAndReset)
{
    // Both roads to a new image: the file dialog and Return in the path field. The refusal never
    // leaves the page's slot (through the event loop it would end the program).
    for (bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return" : "Browse");
        Page t;
        t.peer.working = WatermarkTree(t.png.toStdString(), true, 0);
        t.peer.Send();
        t.peer.refuse = [](const Core::Property& p) {
            if (!PathOf(p).empty())
                throw std::logic_error("the image cannot be used");
        };
        t.files << t.png;
        if (byReturn)
            EXPECT_NO_THROW(QTest::keyClick(t.Path(), Qt::Key_Return));
        else
            EXPECT_NO_THROW(t.page.findChild<QToolButton*>("browse")->click());
        EXPECT_EQ(t.alerts, QStringList{"Invalid watermark image | Invalid watermark image"});
        // Reset before the image and once more after the refusal: the defaults fill the page.
        EXPECT_EQ(t.peer.resets, 2);
        EXPECT_TRUE(t.Path()->text().isEmpty());
        EXPECT_TRUE(t.ControlsDisabled());
    }
}

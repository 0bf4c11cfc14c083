// The captions page against a stand-in for the controller's side of the page protocol: the five
// controls follow the text, the transparency's two scales and its fold into both colours' alpha,
// the font dialog, fills that send nothing back (also fills with damaged font or colour texts),
// and the style-sheet text of a font.
#include "EffectPanels/CaptionsSettingsWidget.h"

#include "Application/Constants.h"
#include "PageHarness.h"
#include "util/StringSerialization.h"
#include "widgets/RColorPicker.h"
#include "widgets/TextEditWithPlaceholder.h"

#include <QFontDialog>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

Core::Property CaptionsTree(const std::string& text, int transparency, const QColor& fill = Qt::white,
                            const QColor& outline = Qt::black, const QFont& font = QFont())
{
    Core::Property p(GUI_EFFECT_CAPTIONS);
    p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, text);
    p.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(font));
    p.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(fill));
    p.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(outline));
    p.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, (long long)transparency);
    return p;
}

struct Page {
    Page() : peer(CaptionsTree("", 0)) { peer.Attach(&page); }
    Gui::TextEditWithPlaceholder* Text() { return page.findChild<Gui::TextEditWithPlaceholder*>("captionsTextEdit"); }
    QSlider* Slider() { return page.findChild<QSlider*>("transparencySlider"); }
    QSpinBox* Counter() { return page.findChild<QSpinBox*>("transparencyCounter"); }
    Gui::RColorPicker* Fill() { return page.findChild<Gui::RColorPicker*>("textColorPicker"); }
    Gui::RColorPicker* Outline() { return page.findChild<Gui::RColorPicker*>("outlineColorPicker"); }
    QToolButton* FontButton() { return page.findChild<QToolButton*>("selectFont"); }
    std::vector<QWidget*> Controls() { return {Fill(), Outline(), Slider(), Counter(), FontButton()}; }
    bool AllEnabled(bool enabled)
    {
        for (QWidget* w : Controls()) {
            if (w->isEnabled() != enabled)
                return false;
        }
        return true;
    }
    long long SentTransparency(size_t i) { return peer.received.at(i).GetChild(GUI_EFFECT_CAPTIONS_TRANSPARENCY).GetInt64(); }
    std::string SentText(size_t i) { return peer.received.at(i).GetChild(GUI_EFFECT_CAPTIONS_TEXT).GetString(); }
    QColor SentColor(size_t i, const std::string& key)
    {
        return Util::DeserializeFromString<QColor>(peer.received.at(i).GetChild(key).GetString());
    }

    CaptionsSettingsWidget page;
    Test::ProtocolPeer peer;
};

} // namespace

TEST(CaptionsSettingsWidgetTest, TheControlsFollowTheText)
{
    Page t;
    EXPECT_EQ(t.Text()->placeholderText(), "Type your text here");
    EXPECT_TRUE(t.AllEnabled(false));
    EXPECT_EQ(t.Slider()->value(), 0);
    EXPECT_EQ(t.Counter()->value(), 0);

    QTest::keyClicks(t.Text(), "H");
    EXPECT_TRUE(t.AllEnabled(true));
    ASSERT_EQ(t.peer.received.size(), 1u);
    EXPECT_EQ(t.SentText(0), "H");
    // The five children, in order.
    const auto& children = t.peer.received[0].GetChildren();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0].GetName(), GUI_EFFECT_CAPTIONS_TEXT);
    EXPECT_EQ(children[1].GetName(), GUI_EFFECT_CAPTIONS_FONT);
    EXPECT_EQ(children[2].GetName(), GUI_EFFECT_CAPTIONS_FILL_COLOR);
    EXPECT_EQ(children[3].GetName(), GUI_EFFECT_CAPTIONS_OUTLINE_COLOR);
    EXPECT_EQ(children[4].GetName(), GUI_EFFECT_CAPTIONS_TRANSPARENCY);

    QTest::keyClick(t.Text(), Qt::Key_Backspace);
    EXPECT_TRUE(t.AllEnabled(false));
    ASSERT_EQ(t.peer.received.size(), 2u);
    EXPECT_EQ(t.SentText(1), "");
}

TEST(CaptionsSettingsWidgetTest, TransparencyIsFoldedIntoBothColours)
{
    Page t;
    t.peer.working = CaptionsTree("Hi", 0, Qt::white, QColor(0, 0, 255));
    t.peer.Send();
    t.Fill()->setColor(Qt::white);
    t.page.UpdateEffectInController();
    // An opaque white in the RGB model, as its stream bytes: model, alpha, red, green, blue, padding.
    EXPECT_EQ(t.peer.received.back().GetChild(GUI_EFFECT_CAPTIONS_FILL_COLOR).GetString(), "01FFFFFFFFFFFFFFFF0000");

    struct Case {
        int slider;
        int alpha;
    };
    // 128 is 50 %, which snaps the slider to 127.
    for (const Case& c : {Case{0, 255}, Case{255, 0}, Case{128, 128}}) {
        SCOPED_TRACE(c.slider);
        t.Slider()->setValue(c.slider);
        const size_t last = t.peer.received.size() - 1;
        for (const std::string& key : {GUI_EFFECT_CAPTIONS_FILL_COLOR, GUI_EFFECT_CAPTIONS_OUTLINE_COLOR}) {
            const QColor colour = t.SentColor(last, key);
            EXPECT_EQ(colour.alpha(), c.alpha);
            EXPECT_EQ(colour.rgba64().alpha(), c.alpha * 257);
        }
        EXPECT_EQ(t.SentColor(last, GUI_EFFECT_CAPTIONS_OUTLINE_COLOR).blue(), 255);
        EXPECT_EQ(t.SentTransparency(last), t.Slider()->value());
    }
}

TEST(CaptionsSettingsWidgetTest, TheSliderSnapsToWholePercentages)
{
    Page t;
    t.peer.working = CaptionsTree("Hi", 255);
    t.peer.Send();
    ASSERT_EQ(t.Slider()->value(), 255);
    ASSERT_EQ(t.Counter()->value(), 100);

    // 255 -> 254 changes the percentage: the slider snaps to what 99 % gives.
    t.Slider()->setValue(254);
    EXPECT_EQ(t.Counter()->value(), 99);
    EXPECT_EQ(t.Slider()->value(), 252);
    ASSERT_FALSE(t.peer.received.empty());
    EXPECT_EQ(t.SentTransparency(t.peer.received.size() - 1), 252);

    // 0 -> 2 keeps 0 %: the slider stays where it was moved and one send goes out.
    t.peer.working = CaptionsTree("Hi", 0);
    t.peer.Send();
    t.peer.received.clear();
    t.Slider()->setValue(2);
    EXPECT_EQ(t.Slider()->value(), 2);
    EXPECT_EQ(t.Counter()->value(), 0);
    ASSERT_EQ(t.peer.received.size(), 1u);
    EXPECT_EQ(t.SentTransparency(0), 2);

    // A typed percentage is sent once and stays as typed.
    t.peer.received.clear();
    t.Counter()->setValue(50);
    ASSERT_EQ(t.peer.received.size(), 1u);
    EXPECT_EQ(t.SentTransparency(0), 127);
    EXPECT_EQ(t.Counter()->value(), 50);
}

TEST(CaptionsSettingsWidgetTest, AFillSendsNothingBack)
{
    Page t;
    QFont font("DejaVu Sans", 30);
    font.setBold(true);
    t.peer.working = CaptionsTree("Hello", 200, QColor(255, 255, 0), QColor(0, 0, 0), font);
    t.peer.Send();
    EXPECT_TRUE(t.peer.received.empty());
    EXPECT_EQ(t.Text()->toPlainText(), "Hello");
    EXPECT_EQ(t.Slider()->value(), 200);
    EXPECT_EQ(t.Counter()->value(), 78);
    EXPECT_EQ(t.Fill()->color().rgb(), QColor(255, 255, 0).rgb());
    EXPECT_EQ(t.page.CaptionFont().family(), font.family());
    EXPECT_TRUE(t.page.CaptionFont().bold());
    EXPECT_TRUE(t.AllEnabled(true));

    // Damaged font and colour texts (stored settings come from files) keep what the page shows.
    Core::Property damaged = CaptionsTree("Bye", 0);
    damaged.SetChildT(GUI_EFFECT_CAPTIONS_FONT, std::string("XYZ"));
    damaged.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, std::string("012"));
    t.peer.working = damaged;
    EXPECT_NO_THROW(t.peer.Send());
    EXPECT_EQ(t.Text()->toPlainText(), "Bye");
    EXPECT_EQ(t.Outline()->color().rgb(), QColor(0, 0, 0).rgb());
    EXPECT_EQ(t.Fill()->color().rgb(), QColor(255, 255, 0).rgb());
    EXPECT_TRUE(t.page.CaptionFont().bold());
    EXPECT_TRUE(t.peer.received.empty());

    // The same text again leaves the edit alone: the cursor stays where the user put it.
    QTextCursor cursor = t.Text()->textCursor();
    cursor.setPosition(2);
    t.Text()->setTextCursor(cursor);
    t.peer.working = CaptionsTree("Bye", 10);
    t.peer.Send();
    EXPECT_EQ(t.Text()->textCursor().position(), 2);

    // An empty text from the controller turns the controls off.
    t.peer.working = CaptionsTree("", 0);
    t.peer.Send();
    EXPECT_TRUE(t.AllEnabled(false));
    EXPECT_TRUE(t.peer.received.empty());
}

TEST(CaptionsSettingsWidgetTest, TypingKeepsItsTextWhileTheControllerAnswers)
{
    // The controller answers every send with its working copy, inside the send: the page must not
    // take that answer back into the edit it is typing in.
    Page t;
    t.peer.Send();
    QTest::keyClicks(t.Text(), "Caption");
    EXPECT_EQ(t.Text()->toPlainText(), "Caption");
    EXPECT_EQ(t.Text()->textCursor().position(), 7);
    EXPECT_EQ(t.peer.received.size(), 7u);
    EXPECT_EQ(t.peer.working.GetChild(GUI_EFFECT_CAPTIONS_TEXT).GetString(), "Caption");
}

TEST(CaptionsSettingsWidgetTest, TheFontDialog)
{
    Page t;
    t.peer.working = CaptionsTree("Hi", 0);
    t.peer.Send();
    QFont chosen("DejaVu Serif", 40);
    // Accepted: the dialog's font is sent; its sample shows the font being chosen.
    QFont shown;
    CaptionsSettingsWidget::SetFontDialogAnswer([&](QFontDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QFontDialog::DontUseNativeDialog));
        dialog.setCurrentFont(chosen);
        shown = dialog.currentFont();
        EXPECT_TRUE(dialog.styleSheet().contains("font-size: 40pt")) << dialog.styleSheet().toStdString();
        dialog.accept();
        return dialog.result();
    });
    t.FontButton()->click();
    ASSERT_EQ(t.peer.received.size(), 1u);
    const QFont sent = Util::DeserializeFromString<QFont>(t.peer.received[0].GetChild(GUI_EFFECT_CAPTIONS_FONT).GetString());
    EXPECT_EQ(sent.family(), shown.family());
    EXPECT_EQ(sent.pointSize(), 40);
    EXPECT_EQ(t.page.CaptionFont().pointSize(), 40);
    // Cancelled: nothing.
    CaptionsSettingsWidget::SetFontDialogAnswer([](QFontDialog& dialog) {
        dialog.setCurrentFont(QFont("DejaVu Sans", 8));
        dialog.reject();
        return dialog.result();
    });
    t.FontButton()->click();
    EXPECT_EQ(t.peer.received.size(), 1u);
    CaptionsSettingsWidget::SetFontDialogAnswer(nullptr);
}

TEST(CaptionsSettingsWidgetTest, TheStyleSheetTextOfAFont)
{
    struct Case {
        QFont font;
        QString expected;
    };
    QFont helvetica("Helvetica", 24);
    QFont boldItalic("Courier", 12);
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    QFont medium("Courier", 10);
    medium.setWeight(QFont::Medium);
    QFont demiBold("Courier", 10);
    demiBold.setWeight(QFont::DemiBold);
    QFont oblique("Courier", 10);
    oblique.setStyle(QFont::StyleOblique);
    QFont pixels("Courier");
    pixels.setPixelSize(20);
    const Case cases[] = {
        {helvetica, "font-family: \"Helvetica\"; font-size: 24pt; font-style: normal; font-weight: normal;"},
        {boldItalic, "font-family: \"Courier\"; font-size: 12pt; font-style: italic; font-weight: bold;"},
        {medium, "font-family: \"Courier\"; font-size: 10pt; font-style: normal; font-weight: normal;"},
        {demiBold, "font-family: \"Courier\"; font-size: 10pt; font-style: normal; font-weight: bold;"},
        {oblique, "font-family: \"Courier\"; font-size: 10pt; font-style: italic; font-weight: normal;"},
        {pixels, "font-family: \"Courier\"; font-size: -1pt; font-style: normal; font-weight: normal;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenerateStylesheetFont(c.font), c.expected);
}

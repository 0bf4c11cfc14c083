// The subtitles page: the choices made from the row's list, the indexes it reports for the
// playing item, the controls that follow the no-subtitles choice, the drawer settings it sends and
// shows (alignment codes, vertical position, time offset in microseconds), the encodings, and a
// language change that keeps what the user chose.
#include "EffectPanels/SubtitlesSettingsWidget.h"

#include "Application/StdMetaTypes.h"
#include "proc/FilterSettings.h"
#include "support/WaitUntil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

Q_DECLARE_METATYPE(Brenic::Core::Property)

using namespace Brenic;
using Drawer = Proc::SettingsSubtitleDrawer;

namespace {

int Registered()
{
    qRegisterMetaType<std::string>();
    // Under the name the page's signal carries.
    return qRegisterMetaType<Core::Property>("Core::Property");
}

struct Page {
    Page()
        : registered(Registered()), sent(&page, &SubtitlesSettingsWidget::ChangeEffectSettings),
          indexes(&page, &SubtitlesSettingsWidget::currentIndexChangedForItem),
          encodings(&page, &SubtitlesSettingsWidget::encodingChangedForItem),
          requests(&page, &SubtitlesSettingsWidget::requestDataUpdateForItem)
    {
        page.SetItem("item-1");
    }
    template <class T>
    T* Find(const char* name) { return page.findChild<T*>(name); }
    QComboBox* Alignment() { return Find<QComboBox>("aligmentCombo"); }
    QComboBox* Encoding() { return Find<QComboBox>("encodingCombo"); }
    QDoubleSpinBox* Offset() { return Find<QDoubleSpinBox>("syncSpin"); }
    QSpinBox* Position() { return Find<QSpinBox>("verticalSpin"); }
    QSlider* PositionSlider() { return Find<QSlider>("verticalSlider"); }
    std::vector<QWidget*> Controls() { return {Alignment(), Encoding(), Offset(), Position(), PositionSlider()}; }
    bool ControlsEnabled(bool enabled)
    {
        for (QWidget* w : Controls()) {
            if (w->isEnabled() != enabled)
                return false;
        }
        return true;
    }
    // As the effects panel passes the row's answers on: with the page's signals blocked.
    void Answer(const QStringList& list, int index, const QString& encoding)
    {
        const bool was = page.blockSignals(true);
        page.Clear();
        page.AddItems(list);
        if (index >= 0)
            page.SetCurrentIndex(index);
        page.SetCurrentEncoding(encoding);
        page.blockSignals(was);
    }
    Drawer LastSent()
    {
        return Proc::Property2SettingsSubtitleDrawer(sent.last().at(0).value<Core::Property>());
    }
    std::vector<int> Indexes()
    {
        std::vector<int> out;
        for (const QList<QVariant>& call : indexes) {
            EXPECT_EQ(call.at(1).value<std::string>(), "item-1");
            out.push_back(call.at(0).toInt());
        }
        return out;
    }
    // The layout's widgets from the top (the choices and the line).
    std::vector<QWidget*> Column()
    {
        auto* layout = page.findChild<QVBoxLayout*>("streamsChBoxLayout");
        std::vector<QWidget*> out;
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* w = layout->itemAt(i)->widget())
                out.push_back(w);
        }
        return out;
    }

    int registered;
    SubtitlesSettingsWidget page;
    QSignalSpy sent;
    QSignalSpy indexes;
    QSignalSpy encodings;
    QSignalSpy requests;
};

Core::Property DrawerTree(int vertical, avTime shift, int h, int v)
{
    Drawer d;
    d.verticalPosition = vertical;
    d.timeShift = shift;
    d.horizontalAlignment = h;
    d.verticalAlignment = v;
    return Proc::Settings2Property(d);
}

} // namespace

TEST(SubtitlesSettingsWidgetTest, TheChoicesComeFromTheRowsList)
{
    Page t;
    t.Answer({"English (srt)", "No Subtitles", "Add Subtitle..."}, -1, "");
    const std::vector<QRadioButton*> choices = t.page.Choices();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0]->text(), "English (srt)");
    EXPECT_EQ(choices[1]->text(), "No Subtitles");
    EXPECT_EQ(t.page.GetAddIndex(), 2);
    QFrame* line = t.Find<QFrame>("line");
    // "No Subtitles" on top, above the line; the stream below it.
    EXPECT_EQ(t.Column(), (std::vector<QWidget*>{choices[1], line, choices[0]}));
    EXPECT_FALSE(line->isHidden());

    // Without a stream: one choice and no line.
    t.Answer({"No Subtitles", "Add Subtitle..."}, 0, "");
    ASSERT_EQ(t.page.Choices().size(), 1u);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(t.page.GetAddIndex(), 1);
    // Cleared choices are gone from the page at once.
    EXPECT_EQ(t.page.findChildren<QRadioButton*>().size(), 1);
    EXPECT_EQ(t.indexes.count(), 0);
}

TEST(SubtitlesSettingsWidgetTest, TheControlsFollowTheNoSubtitlesChoice)
{
    Page t;
    // Before the first list the controls are on.
    EXPECT_TRUE(t.ControlsEnabled(true));
    t.Answer({"English", "French", "No Subtitles", "Add Subtitle..."}, 2, "");
    EXPECT_TRUE(t.ControlsEnabled(false));
    t.page.Choices()[0]->click();
    EXPECT_TRUE(t.ControlsEnabled(true));
    // Leaving the choice that was on is reported first, the new one last.
    t.indexes.clear();
    t.page.Choices()[1]->click();
    EXPECT_EQ(t.Indexes(), (std::vector<int>{0, 1}));
    t.indexes.clear();
    t.page.Choices()[2]->click();
    EXPECT_EQ(t.Indexes(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(t.ControlsEnabled(false));
}

TEST(SubtitlesSettingsWidgetTest, ASingleChoiceStaysOn)
{
    Page t;
    t.Answer({"No Subtitles", "Add Subtitle..."}, 0, "");
    QRadioButton* only = t.page.Choices()[0];
    ASSERT_TRUE(only->isChecked());
    only->click();
    EXPECT_TRUE(only->isChecked());
    // Reported for the toggle on and for the toggle off.
    EXPECT_EQ(t.Indexes(), (std::vector<int>{0, 0}));
}

TEST(SubtitlesSettingsWidgetTest, AddingASubtitleFileAsksTheRowAndThenForItsList)
{
    Page t;
    // Before any list the add index is 0.
    QMetaObject::invokeMethod(t.Find<QObject>("addButton"), "click");
    EXPECT_EQ(t.Indexes(), (std::vector<int>{0}));
    EXPECT_EQ(t.requests.count(), 0);
    ASSERT_TRUE(t.requests.wait(5000));
    EXPECT_EQ(t.requests.last().at(0).value<std::string>(), "item-1");

    t.Answer({"English", "No Subtitles", "Add Subtitle..."}, 0, "");
    t.indexes.clear();
    QMetaObject::invokeMethod(t.Find<QObject>("addButton"), "click");
    EXPECT_EQ(t.Indexes(), (std::vector<int>{2}));
}

TEST(SubtitlesSettingsWidgetTest, TheDrawerSettingsItSends)
{
    Page t;
    struct Case {
        int alignment;
        int horizontal;
        int vertical;
    };
    const Case alignments[] = {{0, 3, 3}, {1, 3, 2}, {2, 3, 0}, {3, 3, 1}, {4, 1, 3}, {5, 0, 3}, {6, 2, 3}};
    for (const Case& c : alignments) {
        SCOPED_TRACE(c.alignment);
        t.Alignment()->setCurrentIndex(c.alignment == 0 ? 1 : 0);
        t.Alignment()->setCurrentIndex(c.alignment);
        const Drawer d = t.LastSent();
        EXPECT_EQ(d.horizontalAlignment, c.horizontal);
        EXPECT_EQ(d.verticalAlignment, c.vertical);
        EXPECT_EQ(d.horizontalPosition, 0);
    }
    struct Offset {
        double seconds;
        avTime sent;
        const char* note;
    };
    const Offset offsets[] = {{1.5, 1500000, "(Delayed)"},
                              {-0.1, -100000, "(Hastened)"},
                              {-536.867, -536866999, "(Hastened)"},
                              {0.001, 1000, "(Delayed)"},
                              {-0.001, -1000, "(Hastened)"},
                              {0, 0, ""}};
    for (const Offset& o : offsets) {
        SCOPED_TRACE(o.seconds);
        t.Offset()->setValue(o.seconds);
        EXPECT_EQ(t.LastSent().timeShift, o.sent);
        EXPECT_EQ(t.Find<QLabel>("hastLabel")->text(), o.note);
    }
    // The slider drives the number box, which sends; the box does not move the slider.
    t.PositionSlider()->setValue(40);
    EXPECT_EQ(t.Position()->value(), 40);
    EXPECT_EQ(t.LastSent().verticalPosition, 40);
    t.Position()->setValue(-20);
    EXPECT_EQ(t.LastSent().verticalPosition, -20);
    EXPECT_EQ(t.PositionSlider()->value(), 40);
}

TEST(SubtitlesSettingsWidgetTest, ALoadShowsTheSettingsAndSendsNothing)
{
    Page t;
    struct Case {
        int horizontal;
        int vertical;
        int shown;
    };
    // The vertical code decides first; codes without a choice leave the combo.
    const Case cases[] = {{2, 0, 2}, {3, 3, 0}, {1, 3, 4}, {0, 3, 5}, {2, 3, 6}, {3, 2, 1}, {3, 1, 3}, {3, 7, 3}, {9, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical);
        t.page.OnEffectSettingsChanged(DrawerTree(12, -536866999, c.horizontal, c.vertical));
        EXPECT_EQ(t.Alignment()->currentIndex(), c.shown);
    }
    EXPECT_EQ(t.Position()->value(), 12);
    EXPECT_EQ(t.PositionSlider()->value(), 12);
    EXPECT_EQ(t.Offset()->text().toStdString(), QString::number(-536.867, 'f', 3).toStdString());
    EXPECT_EQ(t.Find<QLabel>("hastLabel")->text(), "(Hastened)");
    EXPECT_EQ(t.sent.count(), 0);
    // Another effect's tree is not this page's.
    Core::Property other("$$GUI_EFFECT_CROP$$");
    t.page.OnEffectSettingsChanged(other);
    EXPECT_EQ(t.Position()->value(), 12);

    // A choice set by the row sends the controls' settings once the event loop runs again.
    t.Answer({"English", "No Subtitles", "Add Subtitle..."}, 0, "");
    EXPECT_EQ(t.sent.count(), 0);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return t.sent.count() > 0; }));
    EXPECT_EQ(t.LastSent().timeShift, -536866999);
    EXPECT_EQ(t.LastSent().verticalPosition, 12);
}

TEST(SubtitlesSettingsWidgetTest, Encodings)
{
    Page t;
    ASSERT_EQ(t.Encoding()->count(), 15);
    t.page.SetCurrentEncoding("utf-8");
    EXPECT_EQ(t.Encoding()->currentIndex(), 1);
    t.page.SetCurrentEncoding("UTF-8");
    EXPECT_EQ(t.Encoding()->currentIndex(), 1);
    t.page.SetCurrentEncoding("KOI8-R");
    EXPECT_EQ(t.Encoding()->currentIndex(), 10);
    EXPECT_EQ(t.encodings.count(), 0);
    // Picked by the user.
    t.page.OnEncodingChanged(0);
    t.page.OnEncodingChanged(14);
    ASSERT_EQ(t.encodings.count(), 2);
    EXPECT_EQ(t.encodings[0].at(0).toString(), "");
    EXPECT_EQ(t.encodings[1].at(0).toString(), "CP932");
    EXPECT_EQ(t.encodings[1].at(1).value<std::string>(), "item-1");
}

TEST(SubtitlesSettingsWidgetTest, ShowingThePageAsksForTheItemsList)
{
    Registered();
    SubtitlesSettingsWidget page;
    QSignalSpy requests(&page, &SubtitlesSettingsWidget::requestDataUpdateForItem);
    page.show();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0].at(0).value<std::string>(), "");
    page.hide();
    page.SetItem("item-2");
    page.show();
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests[1].at(0).value<std::string>(), "item-2");
}

TEST(SubtitlesSettingsWidgetTest, ALanguageChangeKeepsTheChoicesAndSendsNothing)
{
    Page t;
    t.Answer({"English", "No Subtitles", "Add Subtitle..."}, 0, "ISO-8859-7");
    t.page.OnEffectSettingsChanged(DrawerTree(0, 2500000, 2, 3));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return t.sent.count() > 0; }));
    t.sent.clear();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&t.page, &change);
    EXPECT_EQ(t.Alignment()->currentIndex(), 6);
    EXPECT_EQ(t.Encoding()->currentData().toString(), "ISO-8859-7");
    EXPECT_EQ(t.Find<QLabel>("hastLabel")->text(), "(Delayed)");
    EXPECT_EQ(t.sent.count(), 0);
    EXPECT_EQ(t.Find<QLabel>("alignLabel")->text(), "Aligment");
}

// The list of choices shows a few entries whole, without a scroll bar, even on a page given only
// its least height, and never gets lower than its own least height; a long list scrolls and keeps
// the page small enough for the editor.
TEST(SubtitlesSettingsWidgetTest, AFewChoicesAreShownWithoutAScrollBar)
{
    Page t;
    auto* list = t.Find<QScrollArea>("scrollArea");
    ASSERT_NE(list, nullptr);
    const int least = list->minimumHeight();
    t.page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.page));
    // Answered as the row answers, then laid out at the page's least height.
    auto answer = [&](const QStringList& choices, int index) {
        t.Answer(choices, index, "");
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        t.page.resize(260, t.page.minimumSizeHint().height());
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };

    answer({"No Subtitles", "Add Subtitle..."}, 0);
    EXPECT_EQ(list->height(), least) << "one choice: the list's least height";
    const int pageHeight = t.page.minimumSizeHint().height();

    answer({"English (srt)", "subs.srt", "No Subtitles", "Add Subtitle..."}, 2);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "three choices fit";
    for (QRadioButton* choice : t.page.Choices())
        EXPECT_TRUE(list->viewport()->rect().contains(choice->geometry().translated(list->widget()->pos())))
            << choice->text().toStdString() << " shown whole";

    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QString("Track %1").arg(i);
    answer(many << "No Subtitles" << "Add Subtitle...", 30);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "thirty choices scroll";
    EXPECT_LE(t.page.minimumSizeHint().height(), pageHeight + 2 * least) << "the page stays small enough for the editor";
}

// The two summary panels of a preset entry: what they show of an entry, the acceleration page,
// entries without a preset id, their buttons and a language change.
#include "Presets/BottomPresetWidget.h"
#include "Presets/CurrentPresetWidget.h"

#include "Presets/PresetItemRole.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Builds a free-standing item that belongs to no list, so the caller owns it and must keep it
// alive while a panel uses it. Type picks the page caption (2 gives "Video"); 6 lies past the last
// named type.
std::unique_ptr<QListWidgetItem> Entry(const QString& id, int type, QVariant mark = QVariant())
{
    auto item = std::make_unique<QListWidgetItem>();
    item->setData(PresetItemIdRole, id);
    item->setData(PresetItemNameRole, "MP4 1080p");
    // Twice the 32 by 32 that the bottom panel must show, so its size check fails if the picture
    // is passed on unscaled.
    QPixmap picture(64, 64);
    picture.fill(Qt::red);
    item->setData(PresetItemIconRole, QIcon(picture));
    item->setData(PresetItemGroupTypeRole, type);
    item->setData(PresetItemFormatRole, "MP4");
    item->setData(PresetItemResolutionRole, "1920x1080");
    item->setData(PresetItemVideoRole, "H.264");
    item->setData(PresetItemAudioRole, "AAC");
    // Without a mark the role stays unset, which is a different case from storing
    // PresetItemNoIconRole.
    if (mark.isValid())
        item->setData(PresetItemAdditionalIconRole, mark);
    return item;
}

QString Text(const QWidget& panel, const char* label)
{
    const QLabel* l = panel.findChild<QLabel*>(label);
    // EXPECT and not ASSERT, since ASSERT returns without a value and so can't be used in a
    // function that returns one. A missing label fails the test, and the empty text lets the other
    // checks run on.
    EXPECT_TRUE(l) << label;
    return l ? l->text() : QString();
}

// The page is told by its object name, not its index. The stack and a current page must exist.
QString Page(const CurrentPresetWidget& panel)
{
    return panel.findChild<QStackedWidget*>("accelerationStackedWidget")->currentWidget()->objectName();
}

void ChangeLanguage(QWidget& panel)
{
    // sendEvent delivers before it returns and doesn't take ownership, so the event can live on
    // the stack and callers can check the labels at once.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&panel, &change);
}

} // namespace

TEST(CurrentPresetWidget, ShowsTheEntryAndItsAccelerationPage)
{
    CurrentPresetWidget panel;
    const auto entry = Entry("mp4_h264_1080p", 2, int(PresetItemIntelIconRole));
    panel.SetCurrentPresetItem(entry.get());
    EXPECT_EQ(QStringList({"MP4 1080p", "Video", "MP4", "1920x1080", "H.264", "AAC"}),
              QStringList({Text(panel, "presetNameLabel"), Text(panel, "groupNameLabel"), Text(panel, "formatNameLabel"),
                           Text(panel, "resolutionValueLabel"), Text(panel, "videoCodecLabel"),
                           Text(panel, "audioCodecLabel")}));
    EXPECT_EQ("intelPage", Page(panel));
    EXPECT_TRUE(panel.findChild<QLabel*>("presetIcon")->pixmap(Qt::ReturnByValue).isNull()) << "the picture comes from SetPresetIcon";

    // The rows share one panel, so their order counts: the row without a mark expects nvidiaPage,
    // which the row before it already selected. The no-icon mark and the unknown 999 each follow
    // another page and must bring back defaultPage.
    const struct {
        QVariant mark;
        const char* page;
    } marks[] = {{int(PresetItemCudaIconRole), "nvidiaPage"},    {int(PresetItemNoIconRole), "defaultPage"},
                 {int(PresetItemNvencIconRole), "nvidiaPage"},   {QVariant(), "nvidiaPage"},
                 {int(PresetItemLosslessIconRole), "rapidcopyPage"}, {999, "defaultPage"}};
    for (const auto& m : marks) {
        const auto item = Entry("x", 0, m.mark);
        panel.SetCurrentPresetItem(item.get());
        EXPECT_EQ(m.page, Page(panel)) << m.mark.toInt();
    }
    // Both ends of the named range, 0 and 5, then the first values outside it, which give an empty
    // name.
    EXPECT_EQ("Popular", panel.GetPresetTypeName(0));
    EXPECT_EQ("Users", panel.GetPresetTypeName(5));
    EXPECT_EQ("", panel.GetPresetTypeName(6));
    EXPECT_EQ("", panel.GetPresetTypeName(-1));
}

TEST(CurrentPresetWidget, AnEntryWithoutIdChangesNothingAndALanguageChangeShowsTheRememberedOne)
{
    CurrentPresetWidget panel;
    ChangeLanguage(panel);  // nothing remembered yet: the form is only translated
    EXPECT_EQ("", Text(panel, "presetNameLabel"));

    const auto entry = Entry("mp4", 6);
    panel.SetCurrentPresetItem(entry.get());
    EXPECT_EQ("", Text(panel, "groupNameLabel")) << "an entry made outside the pages has no page caption";
    // Differs from the first entry in name, type and mark, so taking over its name or its page
    // would show in the checks below.
    const auto noId = Entry("", 2, int(PresetItemIntelIconRole));
    noId->setData(PresetItemNameRole, "Other");
    panel.SetCurrentPresetItem(noId.get());
    EXPECT_EQ("MP4 1080p", Text(panel, "presetNameLabel"));
    EXPECT_EQ("defaultPage", Page(panel));

    // Changes the label but not the remembered entry; the old name coming back shows that the text
    // is refilled from the entry.
    panel.SetPresetName("typed over");
    ChangeLanguage(panel);
    EXPECT_EQ("MP4 1080p", Text(panel, "presetNameLabel")) << "the entry given last, not the one without id";
    // Here formatLabel is the fixed caption and formatNameLabel the value; in the bottom panel
    // formatLabel holds the value itself.
    EXPECT_EQ("Format:", Text(panel, "formatLabel"));
}

TEST(SummaryPanels, ButtonsAnnounceTheWishes)
{
    CurrentPresetWidget current;
    BottomPresetWidget bottom;
    // A spy counts only what is emitted after its construction, so all of them come before the
    // clicks.
    QSignalSpy customize(&current, &CurrentPresetWidget::SettingsButtonClicked);
    QSignalSpy allFormats(&current, &CurrentPresetWidget::AllFormatsButtonClicked);
    QSignalSpy bottomCustomize(&bottom, &BottomPresetWidget::SettingsButtonClicked);
    current.findChild<QPushButton*>("customizeButton")->click();
    current.findChild<QPushButton*>("allFormatsButton")->click();
    current.findChild<QPushButton*>("allFormatsButton")->click();
    bottom.findChild<QPushButton*>("customizeButton")->click();
    EXPECT_EQ(1, customize.size());
    EXPECT_EQ(2, allFormats.size());
    EXPECT_EQ(1, bottomCustomize.size());
}

TEST(BottomPresetWidget, ShowsTheEntryWithItsPicture)
{
    BottomPresetWidget panel;
    // Given to a new panel, before any valid entry, so the empty labels show that nothing was
    // taken from it.
    const auto noId = Entry("", 2);
    panel.SetCurrentPresetWidget(noId.get());
    EXPECT_EQ("", Text(panel, "presetNameLabel"));
    EXPECT_TRUE(panel.findChild<QLabel*>("presetIconLabel")->pixmap(Qt::ReturnByValue).isNull());

    const auto entry = Entry("mp4", 2);
    panel.SetCurrentPresetWidget(entry.get());
    EXPECT_EQ(QStringList({"MP4 1080p", "MP4", "1920x1080", "H.264", "AAC"}),
              QStringList({Text(panel, "presetNameLabel"), Text(panel, "formatLabel"), Text(panel, "resolutionLabel"),
                           Text(panel, "videoCodecLabel"), Text(panel, "audioCodecLabel")}));
    const QPixmap picture = panel.findChild<QLabel*>("presetIconLabel")->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(picture.isNull());
    // Dividing by the ratio turns device pixels into logical ones: 64 by 64 at ratio 2 also counts
    // as 32 by 32.
    EXPECT_EQ(QSize(32, 32), picture.size() / picture.devicePixelRatio());

    panel.SetFormatName("changed");
    ChangeLanguage(panel);
    EXPECT_EQ("MP4", Text(panel, "formatLabel"));
}

// The row widget over a small model that answers roles: status display, enabled states, media
// information, stream choosers and their popups, output texts, and the signals its controls send.
#include "List/ComboBoxForMediaStreams.h"
#include "List/ComboBoxForSubtitleStreams.h"
#include "List/DataItemDelegate.h"
#include "List/DataItemWidget.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "List/StreamsPanel.h"
#include "List/SubtitlesPanel.h"
#include "framework/AlertBox.h"
#include "proc/TranscodingErrors.h"
#include "support/WaitUntil.h"
#include "List/OutputSizeWidget.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QListView>
#include <QTranslator>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>

using namespace Brenic;

namespace {

using Roles = std::map<int, QVariant>;

// Holds one row widget over a one-row QStandardItemModel whose roles describe a ready clip going
// to mp4. A test changes roles with Set(), calls row->Update() to make the widget read them, and
// then checks the form through ui or the signals through spies. No view or delegate stands between
// model and widget here, so a changed role reaches the form when the test itself asks for the
// update.
class DataItemWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered by name because some of the row's signals carry a std::string uid. QSignalSpy
        // can record such an argument, and value<std::string>() can read it back, once Qt knows
        // the type.
        qRegisterMetaType<std::string>("std::string");
        model.appendRow(new QStandardItem);
        Set(ItemUidRole, "uid-1");
        Set(ItemStateRole, QVariant::fromValue(ItemStateNormal));
        Set(TitleRole, "clip");
        Set(OutputFileNameRole, "clip.mp4");
        Set(StatusRole, 1);
        Set(PresetNameRole, "MP4 Video");
        Set(MediaFileListModel::OutputContainerRole, "mp4");
        // The stream lists end with an entry that stands for no stream: index 1 in this video list
        // and index 2 in the audio list below. NoVideoStreamIndexRole names that video index, so
        // selecting stream 1 means selecting "No Video".
        Set(VideoStreamListRole, QStringList{"H.264 320x240", "No Video"});
        Set(AudioStreamListRole, QStringList{"AAC stereo", "AAC mono", "No Audio"});
        Set(AudioStreamLimitRole, 2);
        Set(SelectedAudioStreamsRole, QVariant::fromValue(QVector<int>{0}));
        Set(SubtitleStreamListRole, QStringList{"No Subtitles", "English", "Add Subtitle..."});
        Set(SelectedVideoStreamRole, 0);
        Set(NoVideoStreamIndexRole, 1);
        Set(SelectedSubtitleStreamRole, 0);
        Set(OutputSizeAdjustableRole, true);
        // The row is built after the roles are set because its form is filled from the model at
        // construction. A row made earlier would start from an empty item.
        row = std::make_unique<DataItemWidget>(model.index(0, 0));
        ui = row->GetUi();
    }
    // The answer provider is static and the tests install lambdas that capture their own locals by
    // reference. It is cleared here, which also runs after a failed assertion, so that no later
    // box calls into a stack frame that has gone.
    void TearDown() override { App::AlertBox::SetAnswerProvider({}); }

    void Set(int role, const QVariant& value) { model.setData(model.index(0, 0), value, role); }
    // Writes the roles in ascending role number, the map's order, and not in the order a test
    // lists them. Each entry is its own setData call, so the model passes through intermediate
    // states, and the row shows the final one at the next Update().
    void Set(const Roles& roles)
    {
        for (const auto& entry : roles)
            Set(entry.first, entry.second);
    }

    // Declared before row, so it is destroyed after it. The row holds an index into this model and
    // must not outlive it.
    QStandardItemModel model;
    std::unique_ptr<DataItemWidget> row;
    // Comes from the current row, so it has to be fetched again whenever row is replaced.
    Ui_DataItemWidget* ui = nullptr;
};

} // namespace

// Runs one widget through a sequence of statuses, so each case also has to undo the case before
// it: after status 3 shows the success icon, status 5 must hide it and show the failed one. Status
// 2 is left out, since it is the one that shows the progress bar and has its own test.
TEST_F(DataItemWidgetTest, StatusTable)
{
    // One expected look for a status and processing error code. clickable says which page of the
    // row's status stack is in front, and joinedClickable says the same for the joined page, which
    // offers fewer statuses as clickable: 6 and 8 are clickable on the row but static on the
    // joined page.
    struct Case {
        int status;
        int code;
        QString text;
        bool clickable;
        bool joinedClickable;
        bool failedIcon;
        bool warningIcon;
        bool successIcon;
    };
    // At most one of the three icons is expected in a case. The last case pairs the ready status 1
    // with error code 11: the error wins, so the row reads "Cannot Open" with the failed icon
    // where status 1 with code 0 shows an empty text.
    const Case cases[] = {
        {0, 0, "Analyzing...", false, false, false, false, false},
        {1, 0, "", false, false, false, false, false},
        {3, 0, "Finished", false, false, false, false, true},
        {5, 0, "Transcoding error", true, true, true, false, false},
        {6, 0, "Cannot Open", true, false, true, false, false},
        {8, 0, "Protected", true, false, false, true, false},
        {9, 0, "Exporting...", false, false, false, false, false},
        {11, 0, "Failed to export", true, true, false, true, false},
        {14, 0, "Attention", true, true, false, true, false},
        {1, 11, "Cannot Open", true, false, true, false, false},
    };
    // The joined output's page, built on demand, follows the status too once it exists.
    Ui_DataItemJoinedPage* const joined = row->GetJoinedUi();
    for (const Case& c : cases) {
        Set(StatusRole, c.status);
        Set(ProcessingErrorRole, QVariant::fromValue(Proc::ProcessingError(Proc::TranscodingErrors(c.code))));
        row->Update();
        // Reads the label on the page that should be in front. The next check makes sure that page
        // is the current one, since the text alone would not prove that the user sees it.
        const QString shown = c.clickable ? ui->clickableStatus->GetOriginalText() : ui->staticStatus->GetOriginalText();
        EXPECT_EQ(shown, c.text) << "status " << c.status;
        EXPECT_EQ(ui->statusStack->currentWidget() == ui->clickableStatusPage, c.clickable) << "status " << c.status;
        EXPECT_EQ(joined->joinedStatusStack->currentWidget() == joined->joinedClickableStatusPage, c.joinedClickable)
            << "status " << c.status;
        // isHidden() reads the widget's own flag. isVisible() would be false for every icon here,
        // because the row itself is not shown in this test.
        EXPECT_EQ(!ui->statusFailedIcon->isHidden(), c.failedIcon) << "status " << c.status;
        EXPECT_EQ(!ui->statusWarningIcon->isHidden(), c.warningIcon) << "status " << c.status;
        EXPECT_EQ(!ui->statusSuccessIcon->isHidden(), c.successIcon) << "status " << c.status;
        EXPECT_TRUE(ui->progress->isHidden()) << "status " << c.status;
    }
}

// While an item converts, Update() takes in the progress, the status text and the acceleration
// page, but leaves the names as they were. The title is changed in the same step as the status, so
// the old name can only remain if the update passed it over.
TEST_F(DataItemWidgetTest, ConvertingShowsProgressAndRebuildsNothingElse)
{
    // An ordinary update first, so that the name label holds "clip" and there is something to
    // compare with after the title changes.
    row->Update();
    EXPECT_EQ(ui->inputNameLabel->GetOriginalText(), "clip");
    Set({{StatusRole, 2}, {ProgressRole, 37}, {TitleRole, "other"}, {AutoConversionRole, true}});
    row->Update();
    EXPECT_FALSE(ui->progress->isHidden());
    EXPECT_EQ(ui->progress->value(), 37);
    EXPECT_EQ(ui->progress->toolTip(), "37%");
    EXPECT_EQ(ui->staticStatus->GetOriginalText(), "Converting...");
    EXPECT_EQ(ui->inputNameLabel->GetOriginalText(), "clip") << "names stay while converting";
    EXPECT_EQ(ui->accelerationFeaturePanel->currentWidget(), ui->AutoConversionPage);
}

// LowVolumeRole turns the empty static status of a ready item into a clickable warning. Clicking
// it asks a question, and the Yes answer makes the row select its item and then ask for the audio
// editor.
TEST_F(DataItemWidgetTest, QuietItemOffersTheAudioEditor)
{
    Set(LowVolumeRole, true);
    row->Update();
    EXPECT_EQ(ui->statusStack->currentWidget(), ui->clickableStatusPage);
    EXPECT_EQ(ui->clickableStatus->GetOriginalText(), "Low volume");
    EXPECT_FALSE(ui->statusWarningIcon->isHidden());

    QString yesText;
    // Stands in for the user: it is given the box and returns the button pressed. It runs inside
    // the click below, so its results can be checked straight afterwards. A box without a Yes
    // button leaves yesText empty, which fails the comparison instead of dereferencing null.
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        yesText = box.button(QMessageBox::Yes) ? box.button(QMessageBox::Yes)->text() : QString();
        return QMessageBox::Yes;
    });
    // Both signals write to one list because the order is what matters. Two separate spies would
    // count the signals but could not tell that the selection came before the editor.
    QStringList order;
    QObject::connect(row.get(), &DataItemWidget::ItemSelectionChanged, [&] { order << "select"; });
    QObject::connect(row.get(), &DataItemWidget::OpenAudioEditor, [&] { order << "editor"; });
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(yesText, "Boost Volume");
    EXPECT_EQ(order, (QStringList{"select", "editor"}));
}

// The text a status box shows depends on the status: for 14 the row composes it from the preset
// name and the audio track limit, and for 5 it shows the item's own error message unchanged. The
// text format has to fit, so that a link works in one and a name is not read as markup in the
// other.
TEST_F(DataItemWidgetTest, StatusBoxesShowTheirTexts)
{
    QString text;
    // Starts as a format that neither check expects, so a box that failed to open could not pass
    // by leaving the variable untouched.
    Qt::TextFormat format = Qt::AutoText;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        text = box.text();
        format = box.textFormat();
        return QMessageBox::Ok;
    });
    // The preset name appears twice in the text and the limit of 1 becomes its closing number, so
    // both roles are proved to be read from the item and not from a fixed message.
    Set({{StatusRole, 14}, {PresetNameRole, "WAV"}, {AudioStreamLimitRole, 1}});
    row->Update();
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(text, "Selected audio tracks have been cleared due to WAV format restrictions. Please select the "
                    "necessary audio tracks again.\nMaximum tracks supported by WAV: 1");
    EXPECT_EQ(format, Qt::PlainText);

    // The message contains an anchor, so the box must be rich text for the link to work. The box
    // before it was plain, so this also checks that the format is chosen per message.
    Set({{StatusRole, 5}, {ErrorMessageRole, "Conversion failed. <a href=\"x\">Help</a>"}});
    row->Update();
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(text, "Conversion failed. <a href=\"x\">Help</a>");
    EXPECT_EQ(format, Qt::RichText);
}

// Three groups of controls follow different rules. Statuses 0, 6 and 7 disable editing and output,
// while the audio chooser stays enabled at 0 and goes off at 6 and 7. For a ready item, output and
// chooser stay on, and editing also needs a stream of the kind the container holds.
TEST_F(DataItemWidgetTest, EnabledStatesByStatusAndOutputKind)
{
    // edit stands for the edit button and chooser for the audio chooser. output stands for four
    // parts that switch together: the output icon, the file name, the quality widget and the
    // preview's items.
    struct Case {
        const char* what;
        int status;
        QString container;
        QStringList video;
        QStringList audio;
        bool edit;
        bool output;
        bool chooser;
    };
    // A stream list that holds nothing but its closing "No ..." entry counts as having no stream.
    // For mp3 with the audio list {"No Audio"} the edit button is therefore off, while the same
    // output with {"AAC", "AAC 2", "No Audio"} can be edited.
    const Case cases[] = {
        {"ready video to mp4", 1, "mp4", {"H.264", "No Video"}, {"AAC", "AAC 2", "No Audio"}, true, true, true},
        {"analysing", 0, "mp4", {"H.264", "No Video"}, {"AAC", "AAC 2", "No Audio"}, false, false, true},
        {"cannot open", 6, "mp4", {"H.264", "No Video"}, {"AAC", "AAC 2", "No Audio"}, false, false, false},
        {"DRM", 7, "mp4", {"H.264", "No Video"}, {"AAC", "AAC 2", "No Audio"}, false, false, false},
        {"audio input to GIF", 1, "gif", {"No Video"}, {"AAC", "AAC 2", "No Audio"}, false, true, true},
        {"picture output without video", 1, "jpg", {"No Video"}, {"AAC", "AAC 2", "No Audio"}, false, true, true},
        {"audio output without audio", 1, "mp3", {"H.264", "No Video"}, {"No Audio"}, false, true, true},
        {"audio output with audio", 1, "mp3", {"H.264", "No Video"}, {"AAC", "AAC 2", "No Audio"}, true, true, true},
    };
    for (const Case& c : cases) {
        // A fresh row each time: the status rules never enable what they once disabled. The row's
        // form is filled from the model when it is built, so the item is the case's first.
        Set({{StatusRole, c.status}, {MediaFileListModel::OutputContainerRole, c.container},
             {PresetNameRole, "Display name " + c.container.toUpper()}, {VideoStreamListRole, c.video},
             {AudioStreamListRole, c.audio}});
        row = std::make_unique<DataItemWidget>(model.index(0, 0));
        // The assignment above has destroyed the earlier row, and ui still points at what came
        // from it, so it must be fetched before anything else is read.
        ui = row->GetUi();
        row->Update();
        EXPECT_EQ(ui->editButton->isEnabled(), c.edit) << c.what;
        EXPECT_EQ(ui->outputicon->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->filename->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->qualityWidget->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->preview->AreItemsEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->audioStreamComboBox->isEnabled(), c.chooser) << c.what;

        // Unblocking must not enable controls the status has disabled. For "cannot open" the edit
        // button and the chooser are off before this call and have to be off after it, even though
        // no block came first.
        row->OnBlockInterface(false);
        EXPECT_EQ(ui->editButton->isEnabled(), c.edit) << c.what << ": an unblock keeps the status rules";
        EXPECT_EQ(ui->audioStreamComboBox->isEnabled(), c.chooser) << c.what;
    }
}

// Covers how raw item values become texts, and how a missing value differs from a small one: a
// duration under a second still reads 00:00:00, while no duration at all leaves the label empty.
TEST_F(DataItemWidgetTest, MediaInformationTexts)
{
    Ui_DataItemJoinedPage* const joined = row->GetJoinedUi();
    // The duration is in microseconds and is cut down to whole seconds: 3725999999 is 3725.999999
    // s, and 3725 s is 1 h, 2 min and 5 s, giving 01:02:05 where rounding would give 01:02:06.
    // Sizes count in powers of ten, so 1500000 bytes read as 1.5 MB.
    Set({{DurationRole, qlonglong(3725999999)}, {InputSizeRole, qlonglong(1500000)}, {TitleRole, "<b>clip</b>"}});
    row->Update();
    EXPECT_EQ(joined->durationLabel->text(), "01:02:05");
    EXPECT_EQ(ui->preview->GetDurationText(), "01:02:05");
    EXPECT_EQ(ui->size->GetOriginalText(), "1.5 MB");
    EXPECT_EQ(ui->inputNameLabel->GetOriginalText(), "<b>clip</b>");
    EXPECT_EQ(ui->inputNameLabel->textFormat(), Qt::PlainText) << "a file name is never markup";
    EXPECT_EQ(ui->filename->textFormat(), Qt::PlainText);
    EXPECT_EQ(ui->inputPresetNameLabel->GetOriginalText(), "H.264 320x240");

    Set({{DurationRole, qlonglong(999999)}});
    // An invalid QVariant takes the value away, as for an item whose file data is not there. This
    // is different from an empty string or a zero.
    model.setData(model.index(0, 0), QVariant(), TitleRole);
    model.setData(model.index(0, 0), QVariant(), InputSizeRole);
    model.setData(model.index(0, 0), QVariant(), VideoStreamListRole);
    row->Update();
    EXPECT_EQ(joined->durationLabel->text(), "00:00:00");
    // The missing title also decides the output name label: OutputFileNameRole still holds
    // "clip.mp4", yet this label and the joined page's one both say that the file was not found.
    EXPECT_EQ(ui->filename->GetOriginalText(), "File not found");
    EXPECT_EQ(ui->inputNameLabel->GetOriginalText(), "File not found");
    EXPECT_EQ(joined->joinedFilename->GetOriginalText(), "File not found");
    EXPECT_EQ(ui->size->GetOriginalText(), "");
    EXPECT_EQ(ui->inputPresetNameLabel->GetOriginalText(), "no video");

    // Follows a zero-looking duration on purpose, so the label has to go from "00:00:00" to empty
    // and cannot pass merely by having started empty.
    model.setData(model.index(0, 0), QVariant(), DurationRole);
    row->Update();
    EXPECT_EQ(joined->durationLabel->text(), "");
}

// Update() fills the choosers from the model, which changes their selection in code. That must not
// come out as DataEdited, or a plain refresh would write to the model and could set off another
// refresh. The spy is made before the first update so that the first fill is counted too.
TEST_F(DataItemWidgetTest, ChooserPagesAndRefillWithoutEdits)
{
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    row->Update();
    EXPECT_EQ(ui->audioStreamPanel->currentWidget(), ui->audioStreamPage);
    EXPECT_EQ(ui->subtitlesStreamPanel->currentWidget(), ui->subtitlesStreamPage);
    row->Update();
    EXPECT_EQ(edits.count(), 0) << "refilling the choosers writes nothing back";

    // A track limit of 0 and the "No Video" selection put the item in a state where neither
    // chooser applies, and both panels switch to their placeholder pages. These page changes must
    // not count as edits either.
    Set(AudioStreamLimitRole, 0);
    Set(SelectedVideoStreamRole, 1);  // the "No Video" entry
    row->Update();
    EXPECT_EQ(ui->audioStreamPanel->currentWidget(), ui->audioStreamNotAudioPage);
    EXPECT_EQ(ui->subtitlesStreamPanel->currentWidget(), ui->subtitlesStreamNotSubtitlesPage);
    EXPECT_EQ(edits.count(), 0);
}

// DataEdited carries the new value as its second argument and the role as its third, and the row
// sends it for a user's choice. The receiver of the signal does the writing, so the spy is enough
// here and the model stays unchanged.
TEST_F(DataItemWidgetTest, ChooserEditsBecomeModelEdits)
{
    row->Update();
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    emit ui->audioStreamComboBox->currentIndexesChanged(QVector<int>{0, 1});
    // An empty audio selection is dropped: two signals go in and one edit comes out, the one with
    // {0, 1}.
    emit ui->audioStreamComboBox->currentIndexesChanged(QVector<int>{});
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(1).value<QVector<int>>(), (QVector<int>{0, 1}));
    EXPECT_EQ(edits.at(0).at(2).toInt(), int(SelectedAudioStreamsRole));

    // These slots take the uid of the item the choice was made for, and the row acts only on its
    // own. A call for "uid-2" or for an empty uid leaves the count at 1, and the two calls for
    // "uid-1" bring it to 3.
    row->OnSubtitilesStreamCurrentIndexChangedForItem(1, "uid-2");
    row->OnSubtitilesStreamCurrentIndexChangedForItem(1, "");
    row->OnSubtitilesStreamEncodingChangedForItem("UTF-8", "uid-2");
    EXPECT_EQ(edits.count(), 1) << "another item's subtitle choice is not this row's";
    row->OnSubtitilesStreamCurrentIndexChangedForItem(1, "uid-1");
    row->OnSubtitilesStreamEncodingChangedForItem("UTF-8", "uid-1");
    ASSERT_EQ(edits.count(), 3);
    EXPECT_EQ(edits.at(1).at(2).toInt(), int(SelectedSubtitleStreamRole));
    EXPECT_EQ(edits.at(2).at(1).toString(), "UTF-8");

    QSignalSpy list(row.get(), &DataItemWidget::GotSubtitlesList);
    // The request is answered with a signal and not a return value. The list comes from the item's
    // role, including the closing "Add Subtitle..." entry.
    row->OnSubtitlesUpdateRequsetForItem("uid-1");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).at(0).toStringList(), (QStringList{"No Subtitles", "English", "Add Subtitle..."}));
}

// Labels such as "No Video" are texts stored in the item, so the row cannot translate them alone.
// It sends an edit with an invalid value, which carries no new data, and the role number tells the
// receiver what is asked for.
TEST_F(DataItemWidgetTest, LanguageChangeAsksForFreshLabels)
{
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the count can be checked without running the
    // event loop.
    QCoreApplication::sendEvent(row.get(), &change);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_FALSE(edits.at(0).at(1).isValid());
    EXPECT_EQ(edits.at(0).at(2).toInt(), 298);
}

namespace {

// Upper-cases one text, whatever its form.
class ShoutingTranslator : public QTranslator {
public:
    // Ignores the context and matches the source text alone. For other texts it returns a null
    // string, on which Qt falls back to another translator or to the source text, so the rest of
    // the form keeps its wording.
    QString translate(const char*, const char* text, const char*, int) const override
    {
        return QString::fromLatin1(text) == "Rename output file" ? QStringLiteral("RENAME OUTPUT FILE") : QString();
    }
    // A QTranslator with nothing loaded reports itself empty, and Qt sends no LanguageChange when
    // an empty one is installed. Saying it is not empty makes the installation reach the widgets.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(DataItemWidgetTest, ALanguageChangeReachesTheJoinedPageToo)
{
    Set(ItemStateRole, QVariant::fromValue(ItemStateJoinedOutput));
    row->Update();
    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // QApplication posts the language change to its top-level widgets, so the event is still
    // waiting after installTranslator(). Delivering it here lets the next line read the new
    // tooltip.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(row->GetJoinedUi()->joinedOutputicon->toolTip(), "RENAME OUTPUT FILE");
    // Removing the translator is part of the check: it sends a second language change, and the
    // tooltip must return to its source text, which shows that it is looked up again and not
    // changed once for good.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(row->GetJoinedUi()->joinedOutputicon->toolTip(), "Rename output file");
}

// A size range with two different ends is shown as both ends, and one with equal ends as a single
// value: (2000000, 3000000) gives "2 MB - 3 MB" and (2000000, 2000000) gives "2 MB".
TEST_F(DataItemWidgetTest, OutputSizeAndQualityTexts)
{
    Set({{OutputSizeRole, QVariant::fromValue(SizePair(2000000, 3000000))}, {BitrateQualityRole, 4}});
    row->Update();
    EXPECT_EQ(ui->qualityWidget->GetOutputFilesize()->text(), "2 MB - 3 MB");
    EXPECT_EQ(ui->qualityWidget->GetQualityLabel()->GetOriginalText(), "(High)");

    // BitrateQualityRole still holds 4 from the step above, yet the label changes from "(High)" to
    // "(Original)", so the acceleration setting takes precedence over the quality. A size that
    // cannot be adjusted disables both labels.
    Set({{OutputSizeRole, QVariant::fromValue(SizePair(2000000, 2000000))}, {AccelerationRole, 1},
         {OutputSizeAdjustableRole, false}});
    row->Update();
    EXPECT_EQ(ui->qualityWidget->GetOutputFilesize()->text(), "2 MB");
    EXPECT_EQ(ui->qualityWidget->GetQualityLabel()->GetOriginalText(), "(Original)");
    EXPECT_FALSE(ui->qualityWidget->GetQualityLabel()->isEnabled());
    EXPECT_FALSE(ui->qualityWidget->GetOutputFilesize()->isEnabled());

    QSignalSpy size(row.get(), &DataItemWidget::OutputSizeSliderRequested);
    QSignalSpy rename(row.get(), &DataItemWidget::OutputPathEditorRequested);
    // Emitting the signal goes past the label's disabled state, so this checks the path from the
    // label to the row's request and not whether a user could click it. The request names the
    // item's uid and the whole quality widget, not the label that was clicked.
    emit ui->qualityWidget->GetOutputFilesize()->clicked();
    ASSERT_EQ(size.count(), 1);
    EXPECT_EQ(size.at(0).at(0).value<std::string>(), "uid-1");
    EXPECT_EQ(size.at(0).at(1).value<QWidget*>(), ui->qualityWidget);
    row->PrepareToRename();
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).value<QWidget*>()->objectName(), "outputicon");
}

// Takes one row through ordinary, joined output and joined input. HasJoinedPage() is asked before
// GetJoinedUi(), because the latter builds the page on demand and would hide whether the ordinary
// row had made one or whether Update() makes it for a joined output.
TEST_F(DataItemWidgetTest, JoinedOutputAndJoinedInputRows)
{
    row->Update();
    EXPECT_FALSE(row->HasJoinedPage()) << "an ordinary row builds no joined-output page";
    Set({{ItemStateRole, QVariant::fromValue(ItemStateJoinedOutput)}, {SelectedCountRole, 0}});
    row->Update();
    ASSERT_TRUE(row->HasJoinedPage());
    Ui_DataItemJoinedPage* const joined = row->GetJoinedUi();
    EXPECT_EQ(ui->stackedWidget->currentWidget(), ui->joinPage);
    EXPECT_EQ(joined->subfilesCountLabel->text(), "No Files");
    EXPECT_EQ(joined->joinedFilename->GetOriginalText(), "clip.mp4") << "a page built late shows the item at once";
    Set(SelectedCountRole, 3);
    row->Update();
    EXPECT_EQ(joined->subfilesCountLabel->text(), "Files: 3");

    QSignalSpy size(row.get(), &DataItemWidget::OutputSizeSliderRequested);
    QSignalSpy rename(row.get(), &DataItemWidget::OutputPathEditorRequested);
    // The same click on the main page's size label asks for the size slider. On the joined page it
    // must lead to no request.
    emit joined->joinedOutputSizeWidget->GetOutputFilesize()->clicked();
    EXPECT_EQ(size.count(), 0) << "the joined row's size only shows the size";
    // Renaming works in both layouts, but the widget sent with the request is the output icon of
    // the page in front, so an editor placed by it does not refer to a hidden one.
    row->PrepareToRename();
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).value<QWidget*>()->objectName(), "joinedOutputicon");

    // An input of a join returns to the main page and hides the parts about its own output. The
    // row was a joined output a moment ago, so the change back to the main page is checked as
    // well.
    Set(ItemStateRole, QVariant::fromValue(ItemStateJoinedInput));
    row->Update();
    EXPECT_EQ(ui->stackedWidget->currentWidget(), ui->mainPage);
    EXPECT_TRUE(ui->arrowWidget->isHidden());
    EXPECT_TRUE(ui->qualityWidget->isHidden());
    EXPECT_TRUE(ui->outputNameWidget->isHidden());
    EXPECT_TRUE(ui->outputicon->isHidden());
}

// The joined-output row keeps its name and its size clear of the list's edges, as the other rows
// keep their texts.
TEST_F(DataItemWidgetTest, TheJoinedRowsNameAndSizeStayClearOfTheEdges)
{
    Set({{ItemStateRole, QVariant::fromValue(ItemStateJoinedOutput)}, {SelectedCountRole, 2},
         {OutputSizeRole, QVariant::fromValue(SizePair(2000000, 2000000))}});
    row->Update();
    Ui_DataItemJoinedPage* const joined = row->GetJoinedUi();
    // The height and width are set before the layout is read, and the row is shown because Qt lays
    // out and reports visible geometry for shown widgets. The pending layout requests are then
    // delivered so that the rectangles below are final.
    row->resize(1072, 44);
    row->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget* const name = joined->joinedFilename;
    const QWidget* const size = joined->joinedOutputSizeWidget->GetOutputFilesize();
    ASSERT_TRUE(name->isVisible());
    ASSERT_TRUE(size->isVisible());
    // Both labels sit in nested containers, so their corners are mapped into the row's coordinates
    // before they are compared with each other and with the row's edges.
    const QRect nameBox(name->mapTo(row.get(), QPoint()), name->size());
    const QRect sizeBox(size->mapTo(row.get(), QPoint()), size->size());
    EXPECT_GE(nameBox.left(), 8);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a row 1072
    // wide the size may reach column 1055, which leaves columns 1056 to 1071, 16 in all, free.
    EXPECT_LE(sizeBox.right(), row->width() - 1 - 16);
    EXPECT_FALSE(nameBox.intersects(sizeBox));
}

// The item is still at the ready status here, so the locked choosers and the hidden output icon
// come from AutoConversionRole and not from a status rule.
TEST_F(DataItemWidgetTest, AutoConversionLocksTheRow)
{
    Set(AutoConversionRole, true);
    row->Update();
    EXPECT_TRUE(ui->outputicon->isHidden());
    EXPECT_FALSE(ui->accelerationIcon->isHidden());
    EXPECT_EQ(ui->accelerationFeaturePanel->currentWidget(), ui->AutoConversionPage);
    EXPECT_FALSE(ui->audioStreamComboBox->isEnabled());
    EXPECT_FALSE(ui->subtitlesStreamComboBox->isEnabled());
    EXPECT_FALSE(ui->size->isEnabled());
}

// Playing and editing select the item before they send their request, while removing does not. All
// four signals write to one list, which fixes their order as well as their number.
TEST_F(DataItemWidgetTest, RequestsFromTheControls)
{
    row->Update();
    QStringList order;
    QObject::connect(row.get(), &DataItemWidget::ItemSelectionChanged, [&] { order << "select"; });
    QObject::connect(row.get(), &DataItemWidget::ShowPlayer, [&] { order << "player"; });
    QObject::connect(row.get(), &DataItemWidget::ShowEditor, [&] { order << "editor"; });
    QObject::connect(row.get(), &DataItemWidget::ItemAboutToRemove, [&] { order << "remove"; });
    emit ui->preview->playClicked();
    // click() does nothing on a disabled button, so this step also depends on the fixture's item
    // being ready and having video, the state in which editing is enabled.
    ui->editButton->click();
    ui->RemoveBtn->click();
    EXPECT_EQ(order, (QStringList{"select", "player", "select", "editor", "remove"}));
}

namespace {

// Counts living popups of one type, hidden ones included. A popup is a top-level widget and not a
// child of the row, so it has to be searched for in the whole application, and callers compare
// with a count taken beforehand in case others exist.
template <class Panel>
int PanelsAlive()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<Panel*>(widget) ? 1 : 0;
    return count;
}

} // namespace

// A row is refreshed often, and rebuilding its popups each time would be costly and would close an
// open one. The test fixes that they appear at the first opening, survive refreshes that change
// nothing and are refilled in place when the stream list changes.
TEST_F(DataItemWidgetTest, StreamPopupsAreBuiltOnFirstOpenAndNeverAgainByRefreshes)
{
    const int streamsBefore = PanelsAlive<StreamsPanel>();
    const int subtitlesBefore = PanelsAlive<SubtitlesPanel>();
    row->Update();
    row->Update();
    EXPECT_EQ(PanelsAlive<StreamsPanel>(), streamsBefore) << "no popup before it is opened";
    EXPECT_EQ(PanelsAlive<SubtitlesPanel>(), subtitlesBefore);

    ui->audioStreamComboBox->showPopupPanel();
    ui->subtitlesStreamComboBox->showPopupPanel();
    // QPointer turns null when its widget is deleted, so a popup that was replaced during a
    // refresh can be told from one that was kept.
    QPointer<StreamsPanel> streams = ui->audioStreamComboBox->GetPanel();
    QPointer<SubtitlesPanel> subtitles = ui->subtitlesStreamComboBox->GetPanel();
    streams->hide();
    subtitles->hide();
    const int boxes = streams->findChildren<QCheckBox*>().size();

    row->Update();
    row->Update();
    // A popup given up with deleteLater() would still be alive at this point. Delivering the
    // deferred deletes makes it go, so that the checks that follow cannot pass on a widget already
    // condemned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(streams.isNull());
    ASSERT_FALSE(subtitles.isNull());
    EXPECT_EQ(ui->audioStreamComboBox->GetPanel(), streams.data());
    EXPECT_EQ(ui->subtitlesStreamComboBox->GetPanel(), subtitles.data());
    EXPECT_EQ(PanelsAlive<StreamsPanel>(), streamsBefore + 1);
    EXPECT_EQ(PanelsAlive<SubtitlesPanel>(), subtitlesBefore + 1);
    EXPECT_EQ(streams->findChildren<QCheckBox*>().size(), boxes);

    // A real change refills the same popup.
    Set(AudioStreamListRole, QStringList{"AAC stereo", "AAC mono", "MP3", "No Audio"});
    row->Update();
    EXPECT_EQ(ui->audioStreamComboBox->GetPanel(), streams.data());
    // The popup has one check box per list entry, the closing "No Audio" included: three streams
    // and that entry make 4.
    EXPECT_EQ(streams->findChildren<QCheckBox*>().size(), 4);
    EXPECT_EQ(PanelsAlive<StreamsPanel>(), streamsBefore + 1);
}

// The delegate collects model changes per row and refreshes later. PendingRefreshes() counts
// waiting rows, not changes: five titles for one row give 1, and a change to the second row makes
// it 2. The refresh reads the model when it runs, so it shows "take 5" and skips the titles in
// between.
TEST(DataItemDelegate, ABurstOfChangesToARowRefreshesItOnceWhenTheEventLoopTurns)
{
    QStandardItemModel model;
    for (const char* uid : {"uid-1", "uid-2"}) {
        auto* item = new QStandardItem;
        item->setData(uid, ItemUidRole);
        item->setData("clip", TitleRole);
        item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
        model.appendRow(item);
    }
    QListView view;
    // setItemDelegate() does not take ownership, so the view is made the delegate's parent to have
    // it deleted with the view.
    auto* const delegate = new DataItemDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.openPersistentEditor(model.index(0, 0));
    view.openPersistentEditor(model.index(1, 0));
    auto* const first = qobject_cast<DataItemWidget*>(view.indexWidget(model.index(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "clip") << "a new row shows its item at once";
    // Opening the rows may itself leave refreshes waiting. They are let through first, so that the
    // count of 1 below belongs to the title changes alone.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));

    for (int k = 1; k <= 5; ++k)
        model.setData(model.index(0, 0), QString("take %1").arg(k), TitleRole);
    EXPECT_EQ(delegate->PendingRefreshes(), 1) << "five changes, one refresh waiting";
    // Read before the event loop has turned, so the label still has the old title. This is what
    // shows that the refresh was put off and not run at each change.
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "clip");
    model.setData(model.index(1, 0), "other", TitleRole);
    EXPECT_EQ(delegate->PendingRefreshes(), 2);

    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "take 5");
    auto* const second = qobject_cast<DataItemWidget*>(view.indexWidget(model.index(1, 0)));
    EXPECT_EQ(second->GetUi()->inputNameLabel->GetOriginalText(), "other");

    // A row that goes while it waits is left out.
    model.setData(model.index(1, 0), "gone", TitleRole);
    // Closing the editor while its refresh is waiting, and then delivering the deferred delete,
    // leaves the delegate with an entry whose widget is gone. The count must still come down to 0
    // without that widget being used.
    view.closePersistentEditor(model.index(1, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
}

// The stamp is a hidden row widget with a full form, kept in the viewport under the name
// "rowStamp", which paints the pictures that rows show in place of forms of their own. It is made
// once after the view's first paint, and the first row must use that one and not cause another to
// be built.
TEST(DataItemDelegate, AShownViewGetsItsStampBeforeItsFirstRowAndKeepsThatOne)
{
    using Status = ITranscoderDataItemInfo;
    QStandardItemModel model;
    QListView view;
    view.setItemDelegate(new DataItemDelegate(&view));
    view.setModel(&model);
    view.show();
    // Searches afresh at every call, since the stamp appears later than the lambda and a second
    // one could appear after the row is added.
    const auto stamps = [&] {
        return view.viewport()->findChildren<DataItemWidget*>("rowStamp");
    };
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return stamps().size() == 1; })) << "made after the first paint";
    DataItemWidget* const stamp = stamps().front();
    EXPECT_TRUE(stamp->HasForm());
    EXPECT_FALSE(stamp->isVisible());

    auto* item = new QStandardItem;
    item->setData("uid-1", ItemUidRole);
    item->setData("clip", TitleRole);
    item->setData("clip.mp4", OutputFileNameRole);
    item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
    item->setData("mp4", MediaFileListModel::OutputContainerRole);
    item->setData(QStringList{"H.264 320x240", "No Video"}, VideoStreamListRole);
    item->setData(QStringList{"AAC stereo", "No Audio"}, AudioStreamListRole);
    item->setData(QVariant::fromValue(QVector<int>{0}), SelectedAudioStreamsRole);
    item->setData(QVariant::fromValue(PreviewTypeVideo), PreviewTypeRole);
    item->setData(Status::STATUS_READY, StatusRole);
    model.appendRow(item);
    view.openPersistentEditor(model.index(0, 0));
    auto* const row = qobject_cast<DataItemWidget*>(view.indexWidget(model.index(0, 0)));
    ASSERT_TRUE(row);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return row->ShowsPicture(); }));
    ASSERT_EQ(stamps().size(), 1);
    EXPECT_EQ(stamps().front(), stamp) << "the first row is painted with the stamp made before it";
}

namespace {

using Status = ITranscoderDataItemInfo;

// A shown list of many rows of varied items, three rows in view at a time, under a style sheet
// whose rules depend on where a widget sits. Row 7 cannot be opened: a state the stamp leaves to
// the row's own form.
class RowFormsFollowTheView : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<std::string>("std::string");
        // Qt style sheets write a namespace as two dashes, so the first selector means
        // Brenic::DataItemWidget. The QListView QLabel rule matches by ancestor, so a form gets
        // these colours only while it sits inside the list.
        qApp->setStyleSheet("Brenic--DataItemWidget { qproperty-rowColor: #2b2d31; qproperty-selectedRowColor: "
                            "#34527a; qproperty-currentRowColor: #7fb0ff; } QListView QLabel { color: #c8c8c8; } "
                            "QLabel#clickableStatus { color: #ff8a65; text-decoration: underline; }");
        // The remainders of k by 2, 3, 4, 5 and 6 vary the properties independently, so that
        // neighbouring rows differ in several at once. In the preview choice the first test wins:
        // row 4 has no thumbnail, although 4 is also divisible by 4.
        for (int k = 0; k < rows; ++k) {
            auto* item = new QStandardItem;
            item->setData(QString("uid-%1").arg(k), ItemUidRole);
            item->setData(QString("clip %1").arg(k), TitleRole);
            item->setData(QString("clip %1.mp4").arg(k), OutputFileNameRole);
            item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
            item->setData("MP4 Video", PresetNameRole);
            item->setData("mp4", MediaFileListModel::OutputContainerRole);
            item->setData(QStringList{"H.264 320x240", "No Video"}, VideoStreamListRole);
            item->setData(QStringList{"AAC stereo", "AAC mono", "No Audio"}, AudioStreamListRole);
            item->setData(2, AudioStreamLimitRole);
            item->setData(QVariant::fromValue(QVector<int>{k % 2}), SelectedAudioStreamsRole);
            // Rows without a thumbnail of their kind follow rows whose thumbnails show the effects star.
            item->setData(QVariant::fromValue(k % 6 == 4   ? PreviewTypeNone
                                              : k % 4 == 0 ? PreviewTypeAudio
                                                           : PreviewTypeVideo),
                          PreviewTypeRole);
            item->setData(k % 3 == 0, HasVideoEffectsRole);
            item->setData(k % 3 == 0, HasAudioEffectsRole);
            item->setData(qlonglong(k + 1) * 1000000, DurationRole);
            item->setData(qlonglong(k + 1) * 100000, InputSizeRole);
            item->setData(k % 2 == 0, OutputSizeAdjustableRole);
            // Gives a cycle of five rows: finished, ready but quiet, failed with a message, ready
            // with subtitles chosen, and plain ready. Three consecutive rows in view therefore
            // show different status parts.
            switch (k % 5) {
            case 0:
                item->setData(Status::STATUS_FINISHED, StatusRole);
                break;
            case 1:
                item->setData(Status::STATUS_READY, StatusRole);
                item->setData(true, LowVolumeRole);
                break;
            case 2:
                item->setData(Status::STATUS_FAILED, StatusRole);
                item->setData("It broke.", ErrorMessageRole);
                break;
            case 3:
                item->setData(Status::STATUS_READY, StatusRole);
                item->setData(QStringList{"No Subtitles", "English", "Add Subtitle..."}, SubtitleStreamListRole);
                item->setData(0, SelectedVideoStreamRole);
                item->setData(1, NoVideoStreamIndexRole);
                item->setData(1, SelectedSubtitleStreamRole);
                break;
            default:
                item->setData(Status::STATUS_READY, StatusRole);
                break;
            }
            // Has to come after the switch, which gives row 7 the failed status since 7 % 5 is 2.
            // The later value replaces it, and the error message set there stays in the item.
            if (k == 7)
                item->setData(Status::STATUS_CANNOT_OPEN, StatusRole);
            model.appendRow(item);
        }
        // The delegate and the model must be in place before the editors are opened, because
        // opening one asks the current delegate to create the row widget for a model index.
        view.setItemDelegate(new DataItemDelegate(&view));
        view.setModel(&model);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int k = 0; k < rows; ++k)
            view.openPersistentEditor(model.index(k, 0));
        const int rowHeight = view.sizeHintForRow(0);
        view.resize(900, 3 * rowHeight + 2 * view.frameWidth());
        // The list itself has the focus, as after a click on it; no row's button.
        view.setFocus();
        view.show();
    }
    // The style sheet and the answer provider belong to the whole application, so what a test has
    // put there is removed before the next one runs. This also covers the rules that some tests
    // append.
    void TearDown() override
    {
        App::AlertBox::SetAnswerProvider({});
        qApp->setStyleSheet(QString());
    }

    DataItemWidget* Row(int k) const { return qobject_cast<DataItemWidget*>(view.indexWidget(model.index(k, 0))); }
    // A row counts as in view if any part of it overlaps the viewport, so a row cut by an edge has
    // to be painted as well.
    bool InView(int k) const { return view.visualRect(model.index(k, 0)).intersects(view.viewport()->rect()); }
    // Every row in view shows its item: the row that cannot be opened by its form, the others by
    // the stamp's picture, without a form while nothing asks for one; no row two views' heights or
    // more from the view has a form, but for one holding the focus.
    bool RowsFollowTheView() const
    {
        // Between the view and two of its heights beyond, a form is allowed but not demanded. With
        // three rows filling the view at the top, rows 3 to 8 are in that band and rows from 9 on
        // must have none. Row 7 falls inside it, which is why some callers also ask that row 7 has
        // no form.
        for (int k = 0; k < rows; ++k) {
            const QRect place = view.visualRect(model.index(k, 0));
            const QRect area = view.viewport()->rect();
            DataItemWidget* const row = Row(k);
            if (InView(k)) {
                if (!row->isVisible())
                    return false;
                if (k == 7) {
                    auto* const name = row->findChild<Gui::ExtendedLabel*>("inputNameLabel");
                    if (!row->HasForm() || !name || name->GetOriginalText() != "clip 7")
                        return false;
                } else if (row->HasForm() || !row->ShowsPicture()) {
                    return false;
                }
            } else if (row->HasForm() && !place.intersects(area.adjusted(0, -2 * area.height(), 0, 2 * area.height())) &&
                       !row->isAncestorOf(QApplication::focusWidget())) {
                return false;
            }
        }
        return true;
    }
    // Looks at the widgets the view has for its indexes, so the stamp, which does have a form, is
    // not counted.
    int RowsWithForms() const
    {
        int count = 0;
        for (int k = 0; k < rows; ++k)
            count += Row(k)->HasForm() ? 1 : 0;
        return count;
    }
    // The pointer enters or leaves a row, as the window system tells it.
    static void Enter(QWidget* row)
    {
        // The event is made from the row's centre in row, window and screen coordinates and is
        // sent straight to the row. No real pointer is moved, and the form is there when the call
        // returns, which callers check at once.
        QEnterEvent enter(row->rect().center(), row->mapTo(row->window(), row->rect().center()),
                          row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &enter);
    }
    // The row does not give up its form during this call. A test that needs the picture back has
    // to wait for it.
    static void Leave(QWidget* row)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
    }
    // Where a widget of a row's form lies in the row.
    static QPoint PlaceIn(DataItemWidget* row, const char* name)
    {
        // A widget that is missing or not visible is reported as a failure but does not stop the
        // test. A missing one yields the point (0, 0), so a click that follows may fail as a
        // consequence.
        auto* const widget = row->findChild<QWidget*>(name);
        EXPECT_TRUE(widget && widget->isVisible()) << name;
        return widget ? widget->mapTo(row, widget->rect().center()) : QPoint();
    }
    // Both sides of a comparison are brought to the same format, since QImage treats images of
    // different formats as unequal. RGB32 also leaves the alpha channel out, so colours alone are
    // compared.
    static QImage Look(QWidget* row) { return row->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The row's own form, as the pointer over it builds it, looks as the row's picture did.
    static void ExpectFormLooksAs(DataItemWidget* row, const QImage& picture, const char* what)
    {
        // The picture has to be taken by the caller beforehand: from here on the row has a form
        // and grabbing it would compare the form with itself. The assertion below leaves only this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        Enter(row);
        ASSERT_TRUE(row->HasForm());
        // Lets the new form's posted layout and style work finish before it is grabbed, so that
        // its final look is compared.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Look(row) == picture) << what;
        Leave(row);
    }

    static constexpr int rows = 40;
    QStandardItemModel model;
    QListView view;
};

} // namespace

TEST_F(RowFormsFollowTheView, EveryRowInViewIsPaintedAsItsOwnFormWouldLook)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Makes row 4 both current and selected and row 9 selected without being current, so the
    // comparison covers both of those looks besides plain rows.
    view.selectionModel()->setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect);
    view.selectionModel()->select(model.index(9, 0), QItemSelectionModel::Select);
    std::set<int> compared;
    QScrollBar* const bar = view.verticalScrollBar();
    bar->setValue(0);
    // Rows the pointer has just left may still have their forms.
    const auto shown = [&] {
        for (int k = 0; k < rows; ++k)
            if (InView(k) && (!Row(k)->isVisible() || !(Row(k)->HasForm() || Row(k)->ShowsPicture())))
                return false;
        return true;
    };
    // Goes through the list a page at a time and compares what is in view. The end is tested after
    // the comparison, so the last page is handled before the loop stops.
    for (;;) {
        ASSERT_TRUE(Brenic::Test::WaitUntil(shown)) << bar->value();
        EXPECT_FALSE(Row(7)->ShowsPicture());
        for (int k = 0; k < rows; ++k) {
            // Pages can overlap, and a row compared before may still have the form that comparison
            // gave it. Demanding a picture of it again would fail without reason, so rows already
            // done are passed over.
            if (!InView(k) || k == 7 || compared.count(k))
                continue;
            SCOPED_TRACE(k);
            DataItemWidget* const row = Row(k);
            ASSERT_TRUE(row->ShowsPicture());
            const QImage picture = Look(row);
            ASSERT_NO_FATAL_FAILURE(ExpectFormLooksAs(row, picture, "the picture shows the row's own item as its form does"));
            compared.insert(k);
        }
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum()));
    }
    std::string missing;
    for (int k = 0; k < rows; ++k)
        if (!compared.count(k))
            missing += std::to_string(k) + " ";
    // Row 7 is shown by its form and is not compared, so 39 of the 40 rows are expected. The
    // message lists the ones left out, which would include 7 itself.
    EXPECT_EQ(int(compared.size()), rows - 1) << missing;
    // The rows' buttons and icons were taken over from earlier pictures, not only drawn afresh.
    EXPECT_GT(DataItemWidget::StampPartsCopiedIn(view.viewport()), rows);
}

// A row's buttons and icons look the same in every row in the same state, and the stamp copies
// them from an earlier picture. A row whose parts are in another state (a disabled edit button, a
// selected row's colour under them, a restyled or renamed icon) is painted with its own.
TEST_F(RowFormsFollowTheView, TheButtonsAndIconsARowTakesOverFromAnEarlierPictureAreItsOwn)
{
    // setStyleSheet() replaces the whole sheet, so the rule is appended to the one from SetUp and
    // its colours stay in force.
    qApp->setStyleSheet(qApp->styleSheet() + " QToolButton:disabled { color: #ff4040; }");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Row 1 can be edited, row 2 is being analysed (its edit button is disabled), row 0 selected.
    model.setData(model.index(2, 0), Status::STATUS_ANALYSING, StatusRole);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QScrollBar* const bar = view.verticalScrollBar();
    // Scrolls the row into view, waits for its picture, then compares it with the form built by a
    // pointer event. It returns a bool and uses EXPECT inside, because the ASSERT macros need a
    // function that returns void.
    const auto samePictureAsForm = [&](int k) {
        DataItemWidget* const row = Row(k);
        view.scrollTo(model.index(k, 0));
        EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return row->ShowsPicture() && row->HasPicture(); })) << k;
        const QImage picture = Look(row);
        Enter(row);
        QCoreApplication::processEvents();
        const bool same = row->HasForm() && Look(row) == picture;
        Leave(row);
        return same;
    };
    // Rows 0 and 5 are both finished, but only row 0 is selected, and row 2 is the one with the
    // disabled button. Parts copied between rows in such different states would show as a
    // difference here.
    for (int k : {0, 1, 2, 3, 5})
        EXPECT_TRUE(samePictureAsForm(k)) << k;
    // The counter goes on growing for the same viewport, so this value is the mark that the check
    // after the style change has to exceed.
    const int copied = DataItemWidget::StampPartsCopiedIn(view.viewport());
    EXPECT_GT(copied, 0);

    // The arrow's text and the icons' colour change; the rows' pictures are taken again with them.
    qApp->setStyleSheet(qApp->styleSheet() + " QLabel#arrowLabel { qproperty-text: \"=>\"; color: #40ff40; }");
    // Takes the first rows out of view while the new style settles, so that the comparisons below
    // bring them back and meet their renewed pictures.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    for (int k : {0, 1, 2, 6, 8})
        EXPECT_TRUE(samePictureAsForm(k)) << "after the style changed, " << k;
    EXPECT_GT(DataItemWidget::StampPartsCopiedIn(view.viewport()), copied);
}

// Under a theme whose containers are transparent but for a coloured one, a framed one and one
// coloured only while disabled (the quality's, while its item is analysed), every row's picture,
// selected, current or neither, still looks as its form: the stamp leaves out only the
// backgrounds that draw nothing.
TEST_F(RowFormsFollowTheView, RowsUnderTransparentAndColouredContainersArePaintedAsTheirForms)
{
    qApp->setStyleSheet(qApp->styleSheet() +
                        " QWidget { background-color: #2b2d31; } QWidget#mainPage QWidget { background-color: "
                        "transparent; } QWidget#mainPage QWidget#inputSizeWidget { background-color: #805020; } "
                        "QWidget#mainPage QWidget#statusWidget { border: 1px solid #40a040; } "
                        "QWidget#mainPage QWidget#container:disabled { background-color: #205080; }");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A current row framed, a row selected.
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    // Position 0 comes twice: the first pass compares the rows as they are, and the second sees
    // them again after row 1 has been set to analysing, which disables its quality container. The
    // last value brings in the next page.
    for (int value : {0, 0, view.verticalScrollBar()->pageStep()}) {
        view.verticalScrollBar()->setValue(value);
        // The second time round, the first rows are seen again, the second one analysed now.
        if (model.item(1)->data(StatusRole).toInt() != Status::STATUS_ANALYSING && Row(1)->HasPicture())
            model.item(1)->setData(Status::STATUS_ANALYSING, StatusRole);
        for (int k = 0; k < rows; ++k) {
            if (!InView(k) || k == 7)
                continue;
            SCOPED_TRACE(k);
            DataItemWidget* const row = Row(k);
            // The comparison of an earlier pass leaves forms that take a moment to go, so the wait
            // for a picture is needed for each row and not just once.
            ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return row->ShowsPicture() && row->HasPicture(); }));
            const QImage picture = Look(row);
            ASSERT_NO_FATAL_FAILURE(ExpectFormLooksAs(row, picture, "the picture shows the row's own item as its form does"));
        }
    }
}

// A list shown empty makes its stamp ready before any row comes (which of the form's backgrounds
// draw nothing is found out then, with no item in it); the first rows added, one of them analysed
// (its quality container coloured only while disabled), are still painted as their forms look.
TEST_F(RowFormsFollowTheView, TheFirstRowsAddedToAListShownEmptyArePaintedAsTheirForms)
{
    qApp->setStyleSheet(qApp->styleSheet() +
                        " QWidget { background-color: #2b2d31; } QWidget#mainPage QWidget { background-color: "
                        "transparent; } QWidget#mainPage QWidget#inputSizeWidget { background-color: #805020; } "
                        "QWidget#mainPage QWidget#statusWidget { border: 1px solid #40a040; } "
                        "QWidget#mainPage QWidget#container:disabled { background-color: #205080; }");
    // A model and a list of its own, because the fixture's view already has its rows before it is
    // shown and could not show the case of an empty list.
    QStandardItemModel added;
    QListView list;
    list.setItemDelegate(new DataItemDelegate(&list));
    list.setModel(&added);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(view.size());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // What the delegate does after the first paint.
    DataItemWidget::PrepareStampIn(list.viewport());
    // Comes after PrepareStampIn(), since it examines the stamp made there. Calling both directly
    // means that they have run with no item in the list, whatever the timing of the list's first
    // paint.
    DataItemWidget::FindOutStampBackgroundsIn(list.viewport());
    for (int k : {1, 2, 3}) {
        // clone() copies the item's data and leaves the fixture's model as it is, so the changed
        // status of row 1 stays in this list. The copy belongs to the new model once appended.
        QStandardItem* const item = model.item(k)->clone();
        if (k == 1)
            item->setData(Status::STATUS_ANALYSING, StatusRole);
        added.appendRow(item);
        list.openPersistentEditor(added.index(added.rowCount() - 1, 0));
    }
    for (int k = 0; k < added.rowCount(); ++k) {
        if (!list.visualRect(added.index(k, 0)).intersects(list.viewport()->rect()))
            continue;
        SCOPED_TRACE(k);
        auto* const row = qobject_cast<DataItemWidget*>(list.indexWidget(added.index(k, 0)));
        ASSERT_TRUE(row);
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return row->ShowsPicture() && row->HasPicture(); }));
        const QImage picture = Look(row);
        ASSERT_NO_FATAL_FAILURE(ExpectFormLooksAs(row, picture, "the picture shows the row's own item as its form does"));
    }
}

TEST_F(RowFormsFollowTheView, EveryScrollLeavesEachRowOnItsPlaceAndTheUnopenableRowFormedBeforeItsPaint)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* const bar = view.verticalScrollBar();
    // Measured as the distance between two neighbouring tops, so multiples of it are exact scroll
    // positions even if the view puts something between rows.
    const int rowHeight = view.visualRect(model.index(1, 0)).top() - view.visualRect(model.index(0, 0)).top();
    ASSERT_GT(rowHeight, 0);
    // Compares the place of each row widget, those out of view included, with the place the view
    // computes for its index. The assertion leaves only the lambda, but it still marks the test as
    // failed and names the step.
    const auto rowsOnTheirPlaces = [&](const char* when) {
        for (int k = 0; k < rows; ++k)
            ASSERT_EQ(QRect(Row(k)->mapTo(view.viewport(), QPoint()), Row(k)->size()), view.visualRect(model.index(k, 0)))
                << when << ", row " << k;
    };
    rowsOnTheirPlaces("at the top");
    // Down past the unopenable row, to the end, back up and to a place between two rows.
    for (const int value : {bar->maximum() / 2, bar->maximum(), rowHeight / 3, 0}) {
        bar->setValue(value);
        rowsOnTheirPlaces("scrolled");
    }
    // At the top, row 7 is near enough that RowsFollowTheView() would accept its form. The extra
    // condition makes sure that it has really lost it, since otherwise the check after the scroll
    // would prove nothing.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView() && !Row(7)->HasForm(); }));
    // The unopenable row, away from the view and without its form, scrolls into it: its form is
    // there once the view has moved, before any paint could show the row without its item.
    bar->setValue(7 * rowHeight);
    // No events are processed between the scroll and this line, so the form must have been built
    // while the view was moving.
    EXPECT_TRUE(Row(7)->HasForm());
    rowsOnTheirPlaces("the unopenable row at the top");
}

TEST_F(RowFormsFollowTheView, ManyRowsChangedAtOnceAllEndUpPaintedWithTheirNewItems)
{
    const int rowHeight = view.sizeHintForRow(0);
    // Makes room for exactly rows 0 to 6, stopping short of row 7, so that each row in view is one
    // that shows a picture.
    view.resize(900, 7 * rowHeight + 2 * view.frameWidth());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto painted = [&] {
        for (int k = 0; k < 7; ++k)
            if (!Row(k)->isVisible() || !Row(k)->ShowsPicture())
                return false;
        return true;
    };
    ASSERT_TRUE(Brenic::Test::WaitUntil(painted));
    // Delivers what is still posted before the old looks are saved, so that a late repaint cannot
    // be mistaken for the effect of the new names.
    ASSERT_TRUE(Brenic::Test::DeliverPosted());
    std::map<int, QImage> old;
    for (int k = 0; k < 7; ++k)
        old[k] = Look(Row(k));
    // More rows than one turn's paints take pictures of again.
    for (int k = 0; k < 7; ++k)
        model.setData(model.index(k, 0), QString("renamed %1").arg(k), TitleRole);
    auto* const delegate = qobject_cast<DataItemDelegate*>(view.itemDelegate());
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
    // An empty refresh queue means that the rows know their new items, not that their pictures are
    // taken again. That work is spread over several turns, so more posted events are let through
    // before the pictures are checked.
    ASSERT_TRUE(Brenic::Test::DeliverPosted(4));
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        DataItemWidget* const row = Row(k);
        ASSERT_TRUE(row->ShowsPicture());
        const QImage picture = Look(row);
        // Without this check, a row that kept its old picture would be noticed only by the
        // comparison with its form. Here it is reported as a name that did not change.
        EXPECT_FALSE(picture == old[k]) << "the new name shows";
        ASSERT_NO_FATAL_FAILURE(ExpectFormLooksAs(row, picture, "the picture shows the row's changed item as its form does"));
    }
}

TEST_F(RowFormsFollowTheView, TheRowsAPageStepBringsInAreMadeReadyWhileIdleAndComeInShowingTheirItems)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* const bar = view.verticalScrollBar();
    const QRect area = view.viewport()->rect();
    // The rows of the page past the view's lower or upper edge.
    const auto rowsPast = [&](bool below) {
        std::vector<int> found;
        for (int k = 0; k < rows; ++k) {
            const QRect place = view.visualRect(model.index(k, 0));
            if (below ? place.top() > area.bottom() && place.top() <= area.bottom() + area.height()
                      : place.bottom() < area.top() && place.bottom() >= area.top() - area.height())
                found.push_back(k);
        }
        return found;
    };
    // Each of them (but the unopenable row, shown by its form in view) holds its picture.
    const auto ready = [&](bool below) {
        const std::vector<int> past = rowsPast(below);
        for (const int k : past)
            if (k != 7 && !Row(k)->HasPicture())
                return false;
        // No rows at all past that edge must not count as ready, or the wait would succeed at the
        // end of the list without a single picture having been made.
        return !past.empty();
    };
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ready(true); })) << "the page below the first one";
    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ready(true); })) << "after a scroll down";
    // One pixel is enough to turn the direction of scrolling. The page above is then made ready,
    // and the check after it runs without a wait, so the pictures below must have been kept and
    // not made a second time.
    bar->setValue(bar->value() - 1);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ready(false); })) << "after a scroll up";
    EXPECT_TRUE(ready(true)) << "the page below keeps its pictures";

    // The items of the rows below change after their pictures were taken; a page step brings them in.
    const std::vector<int> below = rowsPast(true);
    for (const int k : below)
        model.setData(model.index(k, 0), QString("renamed %1").arg(k), TitleRole);
    auto* const delegate = qobject_cast<DataItemDelegate*>(view.itemDelegate());
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
    // Nothing is waited for between the step and the grab below, so the first paint after the
    // scroll already has to show the renamed items.
    bar->setValue(bar->value() + bar->pageStep());
    // The list's own paint shows each row as the row itself does, and that is the row's changed
    // item as its form shows it.
    const QImage list = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int compared = 0;
    for (const int k : below) {
        const QRect place = view.visualRect(model.index(k, 0));
        if (k == 7 || !place.intersects(area))
            continue;
        SCOPED_TRACE(k);
        DataItemWidget* const row = Row(k);
        ASSERT_TRUE(row->ShowsPicture());
        const QRect shown = place & area;
        const QImage picture = Look(row);
        // A row cut by the view's edge is compared in its visible part alone. The translation
        // turns viewport coordinates into row coordinates: with the row's top at -20, the visible
        // part begins at 0 in the viewport and at 20 in the row's picture.
        EXPECT_TRUE(list.copy(shown) == picture.copy(shown.translated(-place.topLeft())))
            << "the list shows the row's picture on its place";
        ASSERT_NO_FATAL_FAILURE(ExpectFormLooksAs(row, picture, "the picture shows the row's changed item as its form does"));
        ++compared;
    }
    // Guards the loop itself: rows that are out of view are skipped, and without a minimum it
    // could pass having compared none.
    EXPECT_GE(compared, 2);
}

TEST_F(RowFormsFollowTheView, ThePageBelowIsMadeReadyOnceItsItemsCanBeShownThoughItsRowsWereListedBefore)
{
    // Rows added to a shown list before their items are known (as added files are, before their
    // analysis), on a list that sets its rows apart, so the first row's place is not where the
    // rows' layer began. The items in view become known first and their rows are painted; those of
    // the page below follow while the list is idle, and nothing has scrolled yet.
    QStandardItemModel items;
    QListView list;
    list.setSpacing(2);
    list.setItemDelegate(new DataItemDelegate(&list));
    list.setModel(&items);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(900, 3 * view.sizeHintForRow(0) + 2 * list.frameWidth());
    list.setFocus();
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int k = 0; k < rows; ++k) {
        auto* item = new QStandardItem;
        item->setData(QString("uid-%1").arg(k), ItemUidRole);
        item->setData(QString("clip %1").arg(k), TitleRole);
        item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
        items.appendRow(item);
        list.openPersistentEditor(items.index(k, 0));
        // Lets the shown list lay out and handle each row before the next one is added, as when
        // files arrive one after another, so the rows are placed before their items can be shown.
        QCoreApplication::processEvents();
    }
    const auto row = [&](int k) { return qobject_cast<DataItemWidget*>(list.indexWidget(items.index(k, 0))); };
    // Supplies what the items have lacked so far, the preview type and the ready status. Until
    // then the rows have a uid, a title and a state.
    const auto known = [&](int k) {
        items.setData(items.index(k, 0), QVariant::fromValue(PreviewTypeVideo), PreviewTypeRole);
        items.setData(items.index(k, 0), Status::STATUS_READY, StatusRole);
    };
    const QRect area = list.viewport()->rect();
    std::vector<int> shown, below;
    // The places are worked out once, which holds because the list does not scroll afterwards. The
    // last check, that the scroll bar is still at 0, confirms it.
    for (int k = 0; k < rows; ++k) {
        const QRect place = list.visualRect(items.index(k, 0));
        if (place.intersects(area))
            shown.push_back(k);
        else if (place.top() > area.bottom() && place.top() <= area.bottom() + area.height())
            below.push_back(k);
    }
    ASSERT_FALSE(below.empty());
    for (const int k : shown)
        known(k);
    // The rows in view have to show their pictures before the page below becomes known. That order
    // is the case under test: the later rows are picked up while idle, with no scroll to prompt
    // it.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] {
        return std::all_of(shown.begin(), shown.end(), [&](int k) { return row(k)->ShowsPicture(); });
    })) << "the rows in view show their pictures";
    for (const int k : below)
        known(k);
    EXPECT_TRUE(Brenic::Test::WaitUntil([&] {
        return std::all_of(below.begin(), below.end(), [&](int k) { return row(k)->HasPicture(); });
    })) << "the rows of the page below hold their pictures before the list scrolls";
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

TEST_F(RowFormsFollowTheView, OnlyTheRowsInUseCarryTheirFormsWhileTheListScrolls)
{
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView(); }));
    // Stricter than the wait above, which would let row 7 keep a form since it lies close below
    // the view.
    EXPECT_EQ(RowsWithForms(), 0) << "no row in view needs its form yet";

    // Down a page at a time to the end, and back to the top in one jump.
    QScrollBar* const bar = view.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum()));
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView(); })) << bar->value();
    }
    EXPECT_TRUE(Row(rows - 1)->ShowsPicture());
    bar->setValue(0);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView() && !Row(7)->HasForm(); }));
    EXPECT_EQ(RowsWithForms(), 0) << "the form of the row left behind goes";

    // A refresh of a row away from the view changes nothing; the form built later shows the change.
    model.setData(model.index(rows - 1, 0), "renamed", TitleRole);
    // The expected 41 widgets are the 40 rows and the one stamp, so the refresh of a distant row
    // has neither added a widget nor lost one.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return view.findChildren<DataItemWidget*>().size() == rows + 1; }))
        << "the rows and the view's stamp";
    EXPECT_FALSE(Row(rows - 1)->HasForm());
    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView(); }));
    Enter(Row(rows - 1));
    auto* const name = Row(rows - 1)->findChild<Gui::ExtendedLabel*>("inputNameLabel");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetOriginalText(), "renamed");

    // A refresh of a row in view paints it again with the change.
    Leave(Row(rows - 1));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !Row(rows - 1)->HasForm(); })) << "the pointer has gone";
    // A picture has no labels to read, so the change is detected by comparing images: the row's
    // look before, the first different look, and then the look of its form, which has to equal the
    // second.
    const QImage before = Look(Row(rows - 2));
    model.setData(model.index(rows - 2, 0), "another name", TitleRole);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Look(Row(rows - 2)) != before; }));
    const QImage after = Look(Row(rows - 2));
    Enter(Row(rows - 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Look(Row(rows - 2)) == after);
    Leave(Row(rows - 2));

    // An item in view that can no longer be opened shows its form; once it can, its picture again.
    const QModelIndex third = model.index(rows - 3, 0);
    // Row 37 is a failed one, since 37 % 5 is 2, and failed rows are shown by pictures. Putting
    // this status back after "cannot open" must therefore bring the picture back.
    const QVariant status = third.data(StatusRole);
    ASSERT_TRUE(Row(rows - 3)->ShowsPicture());
    model.setData(third, Status::STATUS_CANNOT_OPEN, StatusRole);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(rows - 3)->HasForm(); }));
    model.setData(third, status, StatusRole);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(rows - 3)->ShowsPicture(); }));
}

TEST_F(RowFormsFollowTheView, APaintedRowAnswersThePointerAsItsForm)
{
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView(); }));
    // Where the form's parts lie, from a row with its form (all rows have one size).
    Enter(Row(0));
    ASSERT_TRUE(Row(0)->HasForm());
    QCoreApplication::processEvents();
    const QPoint remove = PlaceIn(Row(0), "RemoveBtn");
    const QPoint rename = PlaceIn(Row(0), "outputicon");
    Leave(Row(0));
    Enter(Row(2));
    QCoreApplication::processEvents();
    const QPoint status = PlaceIn(Row(2), "clickableStatus");
    Leave(Row(2));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !Row(0)->HasForm() && !Row(2)->HasForm(); }))
        << "forms nothing uses go back to pictures";

    // The pointer moved over a painted row, through the window, gives it its form.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(Row(1)->ShowsPicture());
    // Goes through the window and the viewport, unlike Enter(), so it also checks that a real
    // pointer movement finds the painted row.
    QTest::mouseMove(view.viewport(), Row(1)->mapTo(view.viewport(), Row(1)->rect().center()));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(1)->HasForm(); }));
    QTest::mouseMove(view.viewport(), QPoint(view.viewport()->width() - 1, view.viewport()->height() + 20));
    Leave(Row(1));

    // One click on a painted row's button works.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(1)->ShowsPicture(); }));
    // The spy is attached to the row and not to its button, which does not exist yet while the row
    // shows a picture.
    QSignalSpy removed(Row(1), &DataItemWidget::ItemAboutToRemove);
    // The click is sent to the row itself, at the place of the button in the picture. The row has
    // to build its form and pass the click on to the button there, so that the user need not click
    // twice.
    QTest::mouseClick(Row(1), Qt::LeftButton, Qt::NoModifier, remove);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QPersistentModelIndex>(), QPersistentModelIndex(model.index(1, 0)));

    // So does a click on the failed row's status: its box opens with the item's text.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(2)->ShowsPicture(); }));
    QString told;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        told = box.text();
        return QMessageBox::Close;
    });
    // The box opens inside this call and is answered by the provider, so the call returns and the
    // text can be compared at once.
    QTest::mouseClick(Row(2), Qt::LeftButton, Qt::NoModifier, status);
    EXPECT_EQ(told, "It broke.");

    // A tooltip asked of a painted row is its button's.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(0)->ShowsPicture(); }));
    QHelpEvent help(QEvent::ToolTip, rename, Row(0)->mapToGlobal(rename));
    QApplication::sendEvent(Row(0), &help);
    ASSERT_TRUE(Row(0)->HasForm());
    auto* const button = Row(0)->findChild<QToolButton*>("outputicon");
    ASSERT_TRUE(button);
    // Both sides of the next comparison could be empty if no tooltip were shown, so the button's
    // own text is first required to be there.
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(QToolTip::text(), button->toolTip());
    QToolTip::hideText();
}

TEST_F(RowFormsFollowTheView, AFormInUseOrAskedForStaysWhenItsRowScrollsAway)
{
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return RowsFollowTheView(); }));
    // The pointer has been over the first three rows; row 0's stream popup is open, row 1's form
    // was asked for.
    for (int k : {0, 1, 2}) {
        Enter(Row(k));
        Leave(Row(k));
    }
    ASSERT_TRUE(Row(0)->HasForm() && Row(1)->HasForm() && Row(2)->HasForm());
    auto* const chooser = Row(0)->findChild<ComboBoxForMediaStreams*>("audioStreamComboBox");
    ASSERT_TRUE(chooser);
    chooser->showPopupPanel();
    const QPointer<StreamsPanel> popup = chooser->GetPanel();
    ASSERT_TRUE(popup && popup->isVisible());
    // Asking for the form through GetUi() hands out a pointer into it, so the row must keep it
    // from then on. The same pointer is expected after each of the scrolls below, although nothing
    // else is using the form.
    Ui_DataItemWidget* const kept = Row(1)->GetUi();

    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(rows - 1)->ShowsPicture(); }));
    // A form let go through a deferred delete would still seem to be there without this, and the
    // checks on rows 0 and 1 would pass too easily.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Row(0)->HasForm()) << "its popup is open";
    EXPECT_FALSE(popup.isNull());
    EXPECT_TRUE(Row(1)->HasForm());
    EXPECT_EQ(Row(1)->GetUi(), kept);

    // Once the popup is closed, the next move lets the form go; the one asked for stays, and so does
    // the one with the focus.
    popup->hide();
    view.scrollToTop();
    // The first scroll may have taken the form of row 2, which was neither open nor asked for, so
    // it is given one again before its button can receive the focus.
    Enter(Row(2));
    ASSERT_TRUE(Row(2)->HasForm());
    view.activateWindow();
    // hasFocus() is true only for a widget in the active window, so the activation, which is up to
    // the window system, has to be waited for.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return QApplication::activeWindow() == &view; }));
    auto* const remove = Row(2)->findChild<QToolButton*>("RemoveBtn");
    ASSERT_TRUE(remove);
    remove->setFocus();
    ASSERT_TRUE(remove->hasFocus());
    // Takes the pointer away as a reason for keeping the form, leaving the focus as the one thing
    // that can hold it through the scrolls that follow.
    Leave(Row(2));
    view.scrollToTop();
    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !Row(0)->HasForm(); }));
    EXPECT_TRUE(popup.isNull()) << "the popup goes with its form";
    EXPECT_EQ(Row(1)->GetUi(), kept);
    EXPECT_TRUE(Row(2)->HasForm()) << "it has the focus";
    EXPECT_TRUE(remove->hasFocus());
}

// Join mode ticked or unticked changes the state of every row at once (an input of the join shows
// no output of its own). The paint that follows shows each row in its new state, whether the row
// shows a picture or its form, not the row as it was before.
TEST_F(RowFormsFollowTheView, ARowWhoseItemChangesStateIsPaintedInItsNewStateAtOnce)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto painted = [&] {
        for (int k = 0; k < 3; ++k)
            if (!Row(k)->isVisible() || !Row(k)->ShowsPicture() || !Row(k)->HasPicture())
                return false;
        return true;
    };
    ASSERT_TRUE(Brenic::Test::WaitUntil(painted));
    // The third row has its form, as under the pointer.
    Enter(Row(2));
    ASSERT_TRUE(Row(2)->HasForm());
    ASSERT_TRUE(Brenic::Test::DeliverPosted());
    auto* const delegate = qobject_cast<DataItemDelegate*>(view.itemDelegate());
    // The state is changed there and back, so the output parts have to disappear and also return.
    // The second round starts from looks recorded after the first one has settled.
    for (const MediaFileItemStates state : {ItemStateJoinedInput, ItemStateNormal}) {
        SCOPED_TRACE(int(state));
        std::map<int, QImage> before;
        for (int k = 0; k < 3; ++k)
            before[k] = Look(Row(k));
        for (int k = 0; k < 3; ++k)
            model.setData(model.index(k, 0), QVariant::fromValue(state), ItemStateRole);
        // The first paint after the change, before the event loop has turned.
        std::map<int, QImage> first;
        // Grabs the rows while the refreshes are still waiting. The difference from the earlier
        // look shows that the state was taken over by the paint itself, and these first images are
        // kept for comparison with the refreshed rows.
        for (int k = 0; k < 3; ++k) {
            first[k] = Look(Row(k));
            EXPECT_FALSE(first[k] == before[k]) << "row " << k << " shows its new state";
        }
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
        ASSERT_TRUE(Brenic::Test::DeliverPosted());
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Look(Row(k)) == first[k]) << "row " << k << ": the first paint was already the row's own";
        // A row's picture shows what its form does.
        Enter(Row(0));
        ASSERT_TRUE(Row(0)->HasForm());
        QCoreApplication::processEvents();
        EXPECT_TRUE(Look(Row(0)) == first[0]);
        Leave(Row(0));
        // Row 0 has to show a picture again before the next round, or that round would test a
        // second row with a form and none that goes from picture to picture in this place.
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !Row(0)->HasForm(); }));
    }
}

namespace {

// Counts the polishes of each widget; under a style sheet the sheet's style polishes through it.
class PolishCounter : public QProxyStyle {
public:
    // Counts and then passes the call on, so the widgets are styled as usual. Overriding one
    // overload hides the others of the base class, and the using line below makes those for the
    // application and the palette callable again.
    void polish(QWidget* widget) override
    {
        ++polishes[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    // The widgets serve as keys by address and are not dereferenced through the map, so entries of
    // deleted widgets do no harm. Counts should be read while the widgets in question are alive.
    std::map<const QWidget*, int> polishes;
};

} // namespace

// Each extra polish makes the style sheet's rules be matched again, which adds up in a form with
// many widgets. The test builds one form inside a shown window and counts the polishes of its
// children.
TEST(RowForm, BuildingAFormUnderTheStyleSheetPolishesEachOfItsWidgetsOnce)
{
    QStandardItemModel model;
    auto* const item = new QStandardItem;
    item->setData("uid-1", ItemUidRole);
    item->setData("clip", TitleRole);
    item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
    item->setData(1, StatusRole);
    item->setData(QStringList{"H.264 320x240", "No Video"}, VideoStreamListRole);
    item->setData(QStringList{"AAC stereo", "No Audio"}, AudioStreamListRole);
    item->setData(QStringList{"No Subtitles", "English"}, SubtitleStreamListRole);
    model.appendRow(item);

    auto* const counter = new PolishCounter;
    // The application takes ownership of the style, so the raw pointer stays good for reading the
    // counts. It is set before the style sheet, whose own style then works on top of it and calls
    // its polish().
    QApplication::setStyle(counter);
    qApp->setStyleSheet("QLabel { color: #A3A6B0; } QWidget[stateTag=\"disabled\"] QLabel { color: #5C5F66; }");
    {
        // The block ends the window and its row before the style sheet is reset, so the reset does
        // not restyle them.
        QWidget view;
        view.resize(900, 200);
        view.show();
        auto* const row = new DataItemWidget(model.index(0, 0), &view);
        row->show();
        // Asking for the form has it built here, after the row has its parent and the style sheet
        // is in force, which is the situation whose polishes are to be counted.
        Ui_DataItemWidget* const ui = row->GetUi();
        QCoreApplication::processEvents();
        ASSERT_NE(ui, nullptr);

        // Pages of stacks in stacks were polished again each time uic's code gave a page its
        // stack, and the quality button polished itself before its first polish.
        int widgets = 0;
        int again = 0;
        for (const QWidget* widget : row->findChildren<QWidget*>()) {
            ++widgets;
            const auto found = counter->polishes.find(widget);
            // A widget absent from the map was not polished at all, for instance on a page not yet
            // shown, and is not counted as polished again.
            if (found != counter->polishes.end() && found->second > 1)
                ++again;
        }
        // Makes sure that a real form was examined. With an empty row, the limit of 4 below would
        // be met without meaning anything.
        EXPECT_GT(widgets, 50);
        EXPECT_LE(again, 4) << "of " << widgets << " widgets";
        // These pages lie in stacks, some of them inside one another, and must have exactly one
        // polish each with no allowance. A page that was never polished reads as 0 from the map
        // and fails as well.
        for (const QWidget* page : {static_cast<QWidget*>(ui->mainPage), static_cast<QWidget*>(ui->subtitlesStreamPage),
                                    static_cast<QWidget*>(ui->audioStreamPage), static_cast<QWidget*>(ui->staticStatusPage)})
            EXPECT_EQ(counter->polishes[page], 1) << page->objectName().toStdString();
    }
    qApp->setStyleSheet(QString());
}

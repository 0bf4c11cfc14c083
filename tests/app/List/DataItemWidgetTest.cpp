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

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Brenic;

namespace {

using Roles = std::map<int, QVariant>;

class DataItemWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<std::string>("std::string");
        model.appendRow(new QStandardItem);
        Set(ItemUidRole, "uid-1");
        Set(ItemStateRole, QVariant::fromValue(ItemStateNormal));
        Set(TitleRole, "clip");
        Set(OutputFileNameRole, "clip.mp4");
        Set(StatusRole, 1);
        Set(PresetNameRole, "MP4 Video");
        Set(MediaFileListModel::OutputContainerRole, "mp4");
        Set(VideoStreamListRole, QStringList{"H.264 320x240", "No Video"});
        Set(AudioStreamListRole, QStringList{"AAC stereo", "AAC mono", "No Audio"});
        Set(AudioStreamLimitRole, 2);
        Set(SelectedAudioStreamsRole, QVariant::fromValue(QVector<int>{0}));
        Set(SubtitleStreamListRole, QStringList{"No Subtitles", "English", "Add Subtitle..."});
        Set(SelectedVideoStreamRole, 0);
        Set(NoVideoStreamIndexRole, 1);
        Set(SelectedSubtitleStreamRole, 0);
        Set(OutputSizeAdjustableRole, true);
        row = std::make_unique<DataItemWidget>(model.index(0, 0));
        ui = row->GetUi();
    }
    void TearDown() override { App::AlertBox::SetAnswerProvider({}); }

    void Set(int role, const QVariant& value) { model.setData(model.index(0, 0), value, role); }
    void Set(const Roles& roles)
    {
        for (const auto& entry : roles)
            Set(entry.first, entry.second);
    }

    QStandardItemModel model;
    std::unique_ptr<DataItemWidget> row;
    Ui_DataItemWidget* ui = nullptr;
};

} // namespace

TEST_F(DataItemWidgetTest, StatusTable)
{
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
        const QString shown = c.clickable ? ui->clickableStatus->GetOriginalText() : ui->staticStatus->GetOriginalText();
        EXPECT_EQ(shown, c.text) << "status " << c.status;
        EXPECT_EQ(ui->statusStack->currentWidget() == ui->clickableStatusPage, c.clickable) << "status " << c.status;
        EXPECT_EQ(joined->joinedStatusStack->currentWidget() == joined->joinedClickableStatusPage, c.joinedClickable)
            << "status " << c.status;
        EXPECT_EQ(!ui->statusFailedIcon->isHidden(), c.failedIcon) << "status " << c.status;
        EXPECT_EQ(!ui->statusWarningIcon->isHidden(), c.warningIcon) << "status " << c.status;
        EXPECT_EQ(!ui->statusSuccessIcon->isHidden(), c.successIcon) << "status " << c.status;
        EXPECT_TRUE(ui->progress->isHidden()) << "status " << c.status;
    }
}

TEST_F(DataItemWidgetTest, ConvertingShowsProgressAndRebuildsNothingElse)
{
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

TEST_F(DataItemWidgetTest, QuietItemOffersTheAudioEditor)
{
    Set(LowVolumeRole, true);
    row->Update();
    EXPECT_EQ(ui->statusStack->currentWidget(), ui->clickableStatusPage);
    EXPECT_EQ(ui->clickableStatus->GetOriginalText(), "Low volume");
    EXPECT_FALSE(ui->statusWarningIcon->isHidden());

    QString yesText;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        yesText = box.button(QMessageBox::Yes) ? box.button(QMessageBox::Yes)->text() : QString();
        return QMessageBox::Yes;
    });
    QStringList order;
    QObject::connect(row.get(), &DataItemWidget::ItemSelectionChanged, [&] { order << "select"; });
    QObject::connect(row.get(), &DataItemWidget::OpenAudioEditor, [&] { order << "editor"; });
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(yesText, "Boost Volume");
    EXPECT_EQ(order, (QStringList{"select", "editor"}));
}

TEST_F(DataItemWidgetTest, StatusBoxesShowTheirTexts)
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        text = box.text();
        format = box.textFormat();
        return QMessageBox::Ok;
    });
    Set({{StatusRole, 14}, {PresetNameRole, "WAV"}, {AudioStreamLimitRole, 1}});
    row->Update();
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(text, "Selected audio tracks have been cleared due to WAV format restrictions. Please select the "
                    "necessary audio tracks again.\nMaximum tracks supported by WAV: 1");
    EXPECT_EQ(format, Qt::PlainText);

    Set({{StatusRole, 5}, {ErrorMessageRole, "Conversion failed. <a href=\"x\">Help</a>"}});
    row->Update();
    emit ui->clickableStatus->clicked();
    EXPECT_EQ(text, "Conversion failed. <a href=\"x\">Help</a>");
    EXPECT_EQ(format, Qt::RichText);
}

TEST_F(DataItemWidgetTest, EnabledStatesByStatusAndOutputKind)
{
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
        ui = row->GetUi();
        row->Update();
        EXPECT_EQ(ui->editButton->isEnabled(), c.edit) << c.what;
        EXPECT_EQ(ui->outputicon->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->filename->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->qualityWidget->isEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->preview->AreItemsEnabled(), c.output) << c.what;
        EXPECT_EQ(ui->audioStreamComboBox->isEnabled(), c.chooser) << c.what;

        row->OnBlockInterface(false);
        EXPECT_EQ(ui->editButton->isEnabled(), c.edit) << c.what << ": an unblock keeps the status rules";
        EXPECT_EQ(ui->audioStreamComboBox->isEnabled(), c.chooser) << c.what;
    }
}

TEST_F(DataItemWidgetTest, MediaInformationTexts)
{
    Ui_DataItemJoinedPage* const joined = row->GetJoinedUi();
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
    model.setData(model.index(0, 0), QVariant(), TitleRole);
    model.setData(model.index(0, 0), QVariant(), InputSizeRole);
    model.setData(model.index(0, 0), QVariant(), VideoStreamListRole);
    row->Update();
    EXPECT_EQ(joined->durationLabel->text(), "00:00:00");
    EXPECT_EQ(ui->filename->GetOriginalText(), "File not found");
    EXPECT_EQ(ui->inputNameLabel->GetOriginalText(), "File not found");
    EXPECT_EQ(joined->joinedFilename->GetOriginalText(), "File not found");
    EXPECT_EQ(ui->size->GetOriginalText(), "");
    EXPECT_EQ(ui->inputPresetNameLabel->GetOriginalText(), "no video");

    model.setData(model.index(0, 0), QVariant(), DurationRole);
    row->Update();
    EXPECT_EQ(joined->durationLabel->text(), "");
}

TEST_F(DataItemWidgetTest, ChooserPagesAndRefillWithoutEdits)
{
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    row->Update();
    EXPECT_EQ(ui->audioStreamPanel->currentWidget(), ui->audioStreamPage);
    EXPECT_EQ(ui->subtitlesStreamPanel->currentWidget(), ui->subtitlesStreamPage);
    row->Update();
    EXPECT_EQ(edits.count(), 0) << "refilling the choosers writes nothing back";

    Set(AudioStreamLimitRole, 0);
    Set(SelectedVideoStreamRole, 1);  // the "No Video" entry
    row->Update();
    EXPECT_EQ(ui->audioStreamPanel->currentWidget(), ui->audioStreamNotAudioPage);
    EXPECT_EQ(ui->subtitlesStreamPanel->currentWidget(), ui->subtitlesStreamNotSubtitlesPage);
    EXPECT_EQ(edits.count(), 0);
}

TEST_F(DataItemWidgetTest, ChooserEditsBecomeModelEdits)
{
    row->Update();
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    emit ui->audioStreamComboBox->currentIndexesChanged(QVector<int>{0, 1});
    emit ui->audioStreamComboBox->currentIndexesChanged(QVector<int>{});
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(1).value<QVector<int>>(), (QVector<int>{0, 1}));
    EXPECT_EQ(edits.at(0).at(2).toInt(), int(SelectedAudioStreamsRole));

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
    row->OnSubtitlesUpdateRequsetForItem("uid-1");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).at(0).toStringList(), (QStringList{"No Subtitles", "English", "Add Subtitle..."}));
}

TEST_F(DataItemWidgetTest, LanguageChangeAsksForFreshLabels)
{
    QSignalSpy edits(row.get(), &DataItemWidget::DataEdited);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(row.get(), &change);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_FALSE(edits.at(0).at(1).isValid());
    EXPECT_EQ(edits.at(0).at(2).toInt(), 298);
}

namespace {

// Upper-cases one text, whatever its form.
class ShoutingTranslator : public QTranslator {
public:
    QString translate(const char*, const char* text, const char*, int) const override
    {
        return QString::fromLatin1(text) == "Rename output file" ? QStringLiteral("RENAME OUTPUT FILE") : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(DataItemWidgetTest, ALanguageChangeReachesTheJoinedPageToo)
{
    Set(ItemStateRole, QVariant::fromValue(ItemStateJoinedOutput));
    row->Update();
    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(row->GetJoinedUi()->joinedOutputicon->toolTip(), "RENAME OUTPUT FILE");
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(row->GetJoinedUi()->joinedOutputicon->toolTip(), "Rename output file");
}

TEST_F(DataItemWidgetTest, OutputSizeAndQualityTexts)
{
    Set({{OutputSizeRole, QVariant::fromValue(SizePair(2000000, 3000000))}, {BitrateQualityRole, 4}});
    row->Update();
    EXPECT_EQ(ui->qualityWidget->GetOutputFilesize()->text(), "2 MB - 3 MB");
    EXPECT_EQ(ui->qualityWidget->GetQualityLabel()->GetOriginalText(), "(High)");

    Set({{OutputSizeRole, QVariant::fromValue(SizePair(2000000, 2000000))}, {AccelerationRole, 1},
         {OutputSizeAdjustableRole, false}});
    row->Update();
    EXPECT_EQ(ui->qualityWidget->GetOutputFilesize()->text(), "2 MB");
    EXPECT_EQ(ui->qualityWidget->GetQualityLabel()->GetOriginalText(), "(Original)");
    EXPECT_FALSE(ui->qualityWidget->GetQualityLabel()->isEnabled());
    EXPECT_FALSE(ui->qualityWidget->GetOutputFilesize()->isEnabled());

    QSignalSpy size(row.get(), &DataItemWidget::OutputSizeSliderRequested);
    QSignalSpy rename(row.get(), &DataItemWidget::OutputPathEditorRequested);
    emit ui->qualityWidget->GetOutputFilesize()->clicked();
    ASSERT_EQ(size.count(), 1);
    EXPECT_EQ(size.at(0).at(0).value<std::string>(), "uid-1");
    EXPECT_EQ(size.at(0).at(1).value<QWidget*>(), ui->qualityWidget);
    row->PrepareToRename();
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).value<QWidget*>()->objectName(), "outputicon");
}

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
    emit joined->joinedOutputSizeWidget->GetOutputFilesize()->clicked();
    EXPECT_EQ(size.count(), 0) << "the joined row's size only shows the size";
    row->PrepareToRename();
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).value<QWidget*>()->objectName(), "joinedOutputicon");

    Set(ItemStateRole, QVariant::fromValue(ItemStateJoinedInput));
    row->Update();
    EXPECT_EQ(ui->stackedWidget->currentWidget(), ui->mainPage);
    EXPECT_TRUE(ui->arrowWidget->isHidden());
    EXPECT_TRUE(ui->qualityWidget->isHidden());
    EXPECT_TRUE(ui->outputNameWidget->isHidden());
    EXPECT_TRUE(ui->outputicon->isHidden());
}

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

TEST_F(DataItemWidgetTest, RequestsFromTheControls)
{
    row->Update();
    QStringList order;
    QObject::connect(row.get(), &DataItemWidget::ItemSelectionChanged, [&] { order << "select"; });
    QObject::connect(row.get(), &DataItemWidget::ShowPlayer, [&] { order << "player"; });
    QObject::connect(row.get(), &DataItemWidget::ShowEditor, [&] { order << "editor"; });
    QObject::connect(row.get(), &DataItemWidget::ItemAboutToRemove, [&] { order << "remove"; });
    emit ui->preview->playClicked();
    ui->editButton->click();
    ui->RemoveBtn->click();
    EXPECT_EQ(order, (QStringList{"select", "player", "select", "editor", "remove"}));
}

namespace {

template <class Panel>
int PanelsAlive()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<Panel*>(widget) ? 1 : 0;
    return count;
}

} // namespace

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
    QPointer<StreamsPanel> streams = ui->audioStreamComboBox->GetPanel();
    QPointer<SubtitlesPanel> subtitles = ui->subtitlesStreamComboBox->GetPanel();
    streams->hide();
    subtitles->hide();
    const int boxes = streams->findChildren<QCheckBox*>().size();

    row->Update();
    row->Update();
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
    EXPECT_EQ(streams->findChildren<QCheckBox*>().size(), 4);
    EXPECT_EQ(PanelsAlive<StreamsPanel>(), streamsBefore + 1);
}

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
    auto* const delegate = new DataItemDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.openPersistentEditor(model.index(0, 0));
    view.openPersistentEditor(model.index(1, 0));
    auto* const first = qobject_cast<DataItemWidget*>(view.indexWidget(model.index(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "clip") << "a new row shows its item at once";
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));

    for (int k = 1; k <= 5; ++k)
        model.setData(model.index(0, 0), QString("take %1").arg(k), TitleRole);
    EXPECT_EQ(delegate->PendingRefreshes(), 1) << "five changes, one refresh waiting";
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "clip");
    model.setData(model.index(1, 0), "other", TitleRole);
    EXPECT_EQ(delegate->PendingRefreshes(), 2);

    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
    EXPECT_EQ(first->GetUi()->inputNameLabel->GetOriginalText(), "take 5");
    auto* const second = qobject_cast<DataItemWidget*>(view.indexWidget(model.index(1, 0)));
    EXPECT_EQ(second->GetUi()->inputNameLabel->GetOriginalText(), "other");

    // A row that goes while it waits is left out.
    model.setData(model.index(1, 0), "gone", TitleRole);
    view.closePersistentEditor(model.index(1, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
}

namespace {

// A shown list of many rows, three of them in view at a time.
class RowFormsFollowTheView : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<std::string>("std::string");
        for (int k = 0; k < rows; ++k) {
            auto* item = new QStandardItem;
            item->setData(QString("uid-%1").arg(k), ItemUidRole);
            item->setData(QString("clip %1").arg(k), TitleRole);
            item->setData(QVariant::fromValue(ItemStateNormal), ItemStateRole);
            item->setData(1, StatusRole);
            item->setData(QStringList{"H.264 320x240", "No Video"}, VideoStreamListRole);
            item->setData(QStringList{"AAC stereo", "AAC mono", "No Audio"}, AudioStreamListRole);
            item->setData(2, AudioStreamLimitRole);
            item->setData(QVariant::fromValue(QVector<int>{0}), SelectedAudioStreamsRole);
            model.appendRow(item);
        }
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

    DataItemWidget* Row(int k) const { return qobject_cast<DataItemWidget*>(view.indexWidget(model.index(k, 0))); }
    bool InView(int k) const { return view.visualRect(model.index(k, 0)).intersects(view.viewport()->rect()); }
    // Every row in view has its form and shows its own item; no row two views' heights or more from
    // the view has one, but for one holding the focus.
    bool FormsFollowTheView() const
    {
        for (int k = 0; k < rows; ++k) {
            const QRect place = view.visualRect(model.index(k, 0));
            const QRect area = view.viewport()->rect();
            DataItemWidget* const row = Row(k);
            if (InView(k)) {
                if (!row->HasForm() || !row->isVisible())
                    return false;
                auto* const name = row->findChild<Gui::ExtendedLabel*>("inputNameLabel");
                if (!name || name->GetOriginalText() != QString("clip %1").arg(k))
                    return false;
            } else if (row->HasForm() && !place.intersects(area.adjusted(0, -2 * area.height(), 0, 2 * area.height())) &&
                       !row->isAncestorOf(QApplication::focusWidget())) {
                return false;
            }
        }
        return true;
    }
    int RowsWithForms() const
    {
        int count = 0;
        for (int k = 0; k < rows; ++k)
            count += Row(k)->HasForm() ? 1 : 0;
        return count;
    }

    static constexpr int rows = 40;
    QStandardItemModel model;
    QListView view;
};

} // namespace

TEST_F(RowFormsFollowTheView, OnlyTheRowsInViewCarryTheirFormsWhileTheListScrolls)
{
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return FormsFollowTheView(); }));
    EXPECT_TRUE(Row(0)->HasForm());
    EXPECT_FALSE(Row(rows - 1)->HasForm());
    // The next view's worth of rows gets its forms ahead, and no more.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(3)->HasForm() && Row(5)->HasForm(); }));
    EXPECT_FALSE(Row(6)->HasForm());
    EXPECT_EQ(RowsWithForms(), 6);

    // Down a page at a time to the end, and back to the top in one jump.
    QScrollBar* const bar = view.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum()));
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return FormsFollowTheView(); })) << bar->value();
    }
    EXPECT_TRUE(Row(rows - 1)->HasForm());
    EXPECT_FALSE(Row(0)->HasForm());
    bar->setValue(0);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return FormsFollowTheView() && !Row(rows - 1)->HasForm(); }));
    EXPECT_LE(RowsWithForms(), 10) << "the forms of the rows left behind go";

    // A refresh of a row without its form changes nothing; the form built later shows the change.
    model.setData(model.index(rows - 1, 0), "renamed", TitleRole);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return view.findChildren<DataItemWidget*>().size() == rows; }));
    EXPECT_FALSE(Row(rows - 1)->HasForm());
    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] {
        auto* const name = Row(rows - 1)->findChild<Gui::ExtendedLabel*>("inputNameLabel");
        return name && name->GetOriginalText() == "renamed";
    }));
}

TEST_F(RowFormsFollowTheView, AFormInUseOrAskedForStaysWhenItsRowScrollsAway)
{
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(0)->HasForm() && Row(1)->HasForm() && Row(2)->HasForm(); }));
    // Row 0's stream popup is open; row 1's form was asked for.
    auto* const chooser = Row(0)->findChild<ComboBoxForMediaStreams*>("audioStreamComboBox");
    ASSERT_TRUE(chooser);
    chooser->showPopupPanel();
    const QPointer<StreamsPanel> popup = chooser->GetPanel();
    ASSERT_TRUE(popup && popup->isVisible());
    Ui_DataItemWidget* const kept = Row(1)->GetUi();

    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(rows - 1)->HasForm(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Row(0)->HasForm()) << "its popup is open";
    EXPECT_FALSE(popup.isNull());
    EXPECT_TRUE(Row(1)->HasForm());
    EXPECT_EQ(Row(1)->GetUi(), kept);

    // Once the popup is closed, the next move lets the form go; the one asked for stays, and so does
    // the one with the focus.
    popup->hide();
    view.scrollToTop();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return Row(2)->HasForm(); }));
    view.activateWindow();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return QApplication::activeWindow() == &view; }));
    auto* const remove = Row(2)->findChild<QToolButton*>("RemoveBtn");
    ASSERT_TRUE(remove);
    remove->setFocus();
    ASSERT_TRUE(remove->hasFocus());
    view.scrollToTop();
    view.scrollToBottom();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !Row(0)->HasForm(); }));
    EXPECT_TRUE(popup.isNull()) << "the popup goes with its form";
    EXPECT_EQ(Row(1)->GetUi(), kept);
    EXPECT_TRUE(Row(2)->HasForm()) << "it has the focus";
    EXPECT_TRUE(remove->hasFocus());
}

namespace {

// Counts the polishes of each widget; under a style sheet the sheet's style polishes through it.
class PolishCounter : public QProxyStyle {
public:
    void polish(QWidget* widget) override
    {
        ++polishes[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    std::map<const QWidget*, int> polishes;
};

} // namespace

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
    QApplication::setStyle(counter);
    qApp->setStyleSheet("QLabel { color: #A3A6B0; } QWidget[stateTag=\"disabled\"] QLabel { color: #5C5F66; }");
    {
        QWidget view;
        view.resize(900, 200);
        view.show();
        auto* const row = new DataItemWidget(model.index(0, 0), &view);
        row->show();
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
            if (found != counter->polishes.end() && found->second > 1)
                ++again;
        }
        EXPECT_GT(widgets, 50);
        EXPECT_LE(again, 4) << "of " << widgets << " widgets";
        for (const QWidget* page : {static_cast<QWidget*>(ui->mainPage), static_cast<QWidget*>(ui->subtitlesStreamPage),
                                    static_cast<QWidget*>(ui->audioStreamPage), static_cast<QWidget*>(ui->staticStatusPage)})
            EXPECT_EQ(counter->polishes[page], 1) << page->objectName().toStdString();
    }
    qApp->setStyleSheet(QString());
}

// The whole list over the real engine: view, model, delegate and row widgets. Row widgets per row,
// row heights, removal during the row-widget pass, reordering, the choosers reaching the engine,
// the delegate's fan of signals, and files dropped on the main window's list.
#include "Application/ApplicationResources.h"
#include "List/DataItemDelegate.h"
#include "List/DataItemWidget.h"
#include "List/DragDropListView.h"
#include "ListFixtures.h"
#include "MainWindow/MainForm.h"
#include "List/MediaFileItemRole.h"
#include "framework/ResourcePaths.h"
#include "List/QualityWidget.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ExtendedLabel.h"
#include "support/DarkTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace Brenic;
using ListFixtures::WaitUntil;

namespace {

class FileListTest : public ListFixtures::ListModelFixture {
protected:
    void SetUp() override
    {
        ListModelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qRegisterMetaType<std::string>("std::string");
        view = std::make_unique<DragDropListView>();
        view->resize(1100, 600);
        delegate = new DataItemDelegate(view.get());
        view->setItemDelegate(delegate);
        view->setModel(m_list.get());
        QObject::connect(m_list.get(), SIGNAL(ElementDropped(QModelIndex)), view.get(),
                         SLOT(OnElementDropped(QModelIndex)));
        // What the conversion mediator does for inserted rows.
        QObject::connect(m_list.get(), &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int start,
                                                                                  int end) {
            m_list->Lock();
            QList<QPersistentModelIndex> rows;
            for (int row = start; row <= end; ++row)
                rows << QPersistentModelIndex(m_list->index(row));
            for (const QPersistentModelIndex& row : rows) {
                if (end - start > 10) {
                    QCoreApplication::processEvents();
                    ++eventPasses;
                }
                if (row.isValid())
                    view->openPersistentEditor(m_list->index(row.row()));
            }
            m_list->Unlock();
        });
    }
    void TearDown() override
    {
        view.reset();
        ListModelFixture::TearDown();
    }

    DataItemWidget* RowWidget(int row) const
    {
        return qobject_cast<DataItemWidget*>(view->indexWidget(m_list->index(row)));
    }
    // What the window system shows of the list's window now.
    QImage Shown() const
    {
        return QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
    }

    std::unique_ptr<DragDropListView> view;
    DataItemDelegate* delegate = nullptr;
    int eventPasses = 0;
};

} // namespace

TEST_F(FileListTest, EveryRowGetsARowWidgetOfTheRightHeight)
{
    AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    ASSERT_EQ(m_list->rowCount(), 3);
    DataItemWidget prototype{QModelIndex()};
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(RowWidget(row)) << row;
        EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), m_list->index(row)).height(),
                  prototype.sizeHint().height());
    }
    EXPECT_EQ(RowWidget(1)->GetUi()->inputNameLabel->GetOriginalText(), "tone");

    m_list->SetJoinModeEnabled(true);
    ASSERT_TRUE(RowWidget(0));
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), m_list->index(0)).height(), 48);
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), m_list->index(1)).height(), prototype.sizeHint().height());
    EXPECT_EQ(RowWidget(0)->GetUi()->stackedWidget->currentWidget(), RowWidget(0)->GetUi()->joinPage);
    EXPECT_EQ(RowWidget(1)->GetUi()->inputNameLabel->GetOriginalText(), "clip");
}

TEST_F(FileListTest, ALongAddGivesEveryRowItsWidgetCoveringTheRowInTheListsOrder)
{
    view->show();
    const size_t count = 2 * MediaFileListModel::ADD_PART_SIZE + 10;
    PathList paths;
    for (size_t i = 0; i < count; ++i)
        paths.push_back(s_clips->Path(i % 3 == 0 ? "tone.mp3" : "clip.mp4"));
    m_list->AddListItems(paths, Mp4());
    ASSERT_TRUE(WaitUntil([&] { return m_list->rowCount() == int(count) && RowWidget(int(count) - 1); }));
    Settle();
    const auto checkRows = [&](const char* when) {
        for (int row = 0; row < m_list->rowCount(); ++row) {
            DataItemWidget* const widget = RowWidget(row);
            ASSERT_TRUE(widget) << when << ", row " << row;
            EXPECT_EQ(QRect(widget->mapTo(view->viewport(), QPoint()), widget->size()), view->visualRect(m_list->index(row)))
                << when << ", row " << row;
        }
    };
    checkRows("added");
    for (size_t row = 0; row < count; ++row)
        EXPECT_EQ(m_engine->GetItem(m_list->GetUidByIndex(row)).GetSourcePath(), paths[row]) << "row " << row;

    m_list->SetJoinModeEnabled(true);
    Settle();
    ASSERT_TRUE(m_list->IsJoinRowShown());
    checkRows("in join mode");
    EXPECT_EQ(RowWidget(0)->height(), 48);
}

TEST_F(FileListTest, RemovalDuringTheRowWidgetPassIsCarriedOutAfterwards)
{
    PathList paths(12, s_clips->Path("clip.mp4"));
    bool removalRan = false;
    QObject::connect(m_list.get(), &QAbstractItemModel::rowsAboutToBeInserted, [&] {
        // Arrives inside the pass, while the model is locked.
        QTimer::singleShot(0, [&] {
            removalRan = true;
            m_list->RemoveItem(QPersistentModelIndex(m_list->index(0)));
            m_list->RemoveItem(size_t(5));
        });
    });
    m_list->AddListItems(paths, Mp4());
    ASSERT_TRUE(WaitUntil([&] { return removalRan && m_list->rowCount() == 10; }));
    EXPECT_EQ(eventPasses, 12);
    EXPECT_EQ(m_engine->GetItemCount(), 10u);
    EXPECT_EQ(ListedUids(), m_engine->GetItemUids());
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(RowWidget(row)) << "row " << row << " has its row widget";
}

// Records the areas of a widget that are painted.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    QRegion painted;
};

// Files added below the rows in view, and an item in view whose output is renamed, repaint the list
// no more than they change it: the rows in view stay as painted while the added rows are listed and
// analysed, then the renamed row alone is painted again, showing its new name; every row widget
// still covers its row.
TEST_F(FileListTest, RowsAddedBelowTheViewAndARenamedRowRepaintOnlyWhatChanged)
{
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    PathList paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(s_clips->Path("clip.mp4"));
    m_list->AddListItems(paths, Mp4());
    ASSERT_TRUE(WaitUntil([&] { return m_list->rowCount() == 12 && RowWidget(11); }));
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return RowWidget(0)->HasPicture() || RowWidget(0)->HasForm(); }));
    Settle();
    const QRect area = view->viewport()->rect();
    ASSERT_GT(view->visualRect(m_list->index(11)).top(), area.bottom()) << "rows below the view";

    PaintedArea paints(view->viewport());
    m_list->AddListItems(PathList(paths.begin(), paths.begin() + 8), Mp4());
    ASSERT_TRUE(WaitUntil([&] { return m_list->rowCount() == 20 && RowWidget(19); }));
    Settle();
    QCoreApplication::processEvents();
    for (int row = 0; row < 20; ++row) {
        const QRect place = view->visualRect(m_list->index(row));
        EXPECT_EQ(QRect(RowWidget(row)->mapTo(view->viewport(), QPoint()), RowWidget(row)->size()), place)
            << "row " << row;
        if (place.intersects(area)) {
            EXPECT_FALSE(paints.painted.intersects(place)) << "row " << row << " was painted again";
        }
    }

    paints.painted = QRegion();
    const QRect renamed = view->visualRect(m_list->index(1));
    ASSERT_TRUE(renamed.intersects(area));
    m_engine->SetDestinationFileNameForItem(m_list->GetUidByIndex(1), ioPath("renamed"));
    ASSERT_TRUE(WaitUntil([&] { return m_list->index(1).data(OutputFileNameRole).toString() == "renamed.mp4"; }));
    ASSERT_TRUE(WaitUntil([&] { return paints.painted.intersects(renamed); }));
    Settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRegion(area).subtracted(QRegion(renamed)).intersected(paints.painted).isEmpty())
        << "only the renamed row is painted again";
    DataItemWidget* const row = RowWidget(1);
    if (!row->HasForm()) {
        const QImage picture = row->grab().toImage();
        ASSERT_TRUE(row->GetUi());
        QCoreApplication::processEvents();
        EXPECT_TRUE(row->grab().toImage() == picture) << "the row shows its renamed item";
    }
}

TEST_F(FileListTest, ReorderingKeepsRowWidgetsAndSelectsTheMovedRow)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    DataItemWidget* const firstWidget = RowWidget(0);
    view->setCurrentIndex(m_list->index(0));

    std::unique_ptr<QMimeData> drag(m_list->mimeData({view->currentIndex()}));
    ASSERT_TRUE(m_list->dropMimeData(drag.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    Settle();
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{uids[1], uids[2], uids[0]}));
    EXPECT_EQ(m_engine->GetItemUids(), ListedUids());
    EXPECT_EQ(RowWidget(0), firstWidget) << "rows keep their widgets";
    EXPECT_EQ(RowWidget(0)->GetUi()->inputNameLabel->GetOriginalText(), "tone");
    EXPECT_EQ(RowWidget(2)->GetUi()->inputNameLabel->GetOriginalText(), "clip");
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(2, QModelIndex()));
}

// The pixels of the row's picture in exactly that colour.
static int PixelsOf(QWidget* row, const QColor& colour)
{
    const QImage image = row->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

TEST_F(FileListTest, TheSelectedRowAndTheCurrentRowLookSo)
{
    // In the program's own theme, whose row pages cover the list.
    const Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());

    AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(RowWidget(row) && (RowWidget(row)->HasForm() || RowWidget(row)->ShowsPicture()))
            << "each row shows its item";
    const QColor selected("#34527a");
    const QColor frame("#7fb0ff");
    const int area = RowWidget(0)->width() * RowWidget(0)->height();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(PixelsOf(RowWidget(row), selected), 0) << row << ": nothing is selected yet";

    // A click on the second row, as a user picks a row: it is selected, and framed as the current row.
    const QRect rect = view->visualRect(m_list->index(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 3, rect.center().y()));
    ASSERT_TRUE(view->hasFocus());
    EXPECT_GT(PixelsOf(RowWidget(1), selected), area / 4) << "the selected row's background";
    EXPECT_GT(PixelsOf(RowWidget(1), frame), RowWidget(1)->width()) << "the current row's frame";
    for (int row : {0, 2}) {
        EXPECT_EQ(PixelsOf(RowWidget(row), selected), 0) << row;
        EXPECT_EQ(PixelsOf(RowWidget(row), frame), 0) << row;
    }

    // The focus leaves the list: the frame goes, the selection stays.
    QLineEdit elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    ASSERT_TRUE(elsewhere.hasFocus());
    EXPECT_EQ(PixelsOf(RowWidget(1), frame), 0);
    EXPECT_GT(PixelsOf(RowWidget(1), selected), area / 4);

    // The keyboard moves both to the next row.
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(PixelsOf(RowWidget(1), selected), 0);
    EXPECT_GT(PixelsOf(RowWidget(2), selected), area / 4);
    EXPECT_GT(PixelsOf(RowWidget(2), frame), RowWidget(2)->width());
}

// Choosing an output tells at once what CONVERT would refuse, with the text it would give, and no
// size is estimated where none can be trusted (a picture's size follows its content).
TEST_F(FileListTest, TheChosenOutputsProblemsAndEstimatesShowBeforeConvert)
{
    TestClips::Folder folder;
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -an -c:v libx264 -pix_fmt yuv420p " +
                                  folder.Quoted("silent.mp4")));
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i color=c=red:size=200x200 -frames:v 1 " + folder.Quoted("cover.jpg")));
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i sine=duration=2 -i " + folder.Quoted("cover.jpg") +
                                  " -map 0:a -map 1:v -c:a libmp3lame -c:v copy -disposition:v attached_pic " +
                                  folder.Quoted("song.mp3")));
    // Added as the window adds them: with the output chosen for every item.
    m_engine->UpdateGeneralPreset(Mp4());
    AddClips(std::vector<ioPath>{s_clips->Path("clip.mp4"), ioPath(folder.File("silent.mp4")), s_clips->Path("tone.mp3"),
                                 ioPath(folder.File("song.mp3"))});
    ASSERT_EQ(m_list->rowCount(), 4);
    const QString noSound =
        "Conversion error. Sorry, you cannot convert file without audio stream to audio format.";
    const QString noPicture = "Conversion error. Audio files cannot be converted into image formats.";
    struct Row {
        bool estimated;
        QString problem;
    };
    const struct {
        const char* preset;
        Row rows[4];  // clip (picture and sound), silent clip, tone, song with cover
    } cases[] = {
        {"mp4", {{true, ""}, {true, ""}, {true, ""}, {true, ""}}},
        {"mp3_320", {{true, ""}, {false, noSound}, {true, ""}, {true, ""}}},
        {"png_original", {{false, ""}, {false, ""}, {false, noPicture}, {false, ""}}},
        {"jpg_720p", {{false, ""}, {false, ""}, {false, noPicture}, {false, ""}}},
    };
    for (const auto& c : cases) {
        m_engine->UpdateGeneralPreset(RowFixtures::CataloguePreset(c.preset));
        Settle();
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(std::string(c.preset) + " row " + std::to_string(row));
            ASSERT_TRUE(RowWidget(row));
            RowWidget(row)->Update();
            Ui_DataItemWidget* const ui = RowWidget(row)->GetUi();
            const QString size = ui->qualityWidget->GetOutputFilesize()->text();
            EXPECT_EQ(!size.isEmpty(), c.rows[row].estimated) << size.toStdString();
            if (c.rows[row].estimated) {
                EXPECT_NE(size, "0 B");
            }
            const bool told = ui->statusStack->currentWidget() == ui->clickableStatusPage;
            EXPECT_EQ(told ? ui->clickableStatus->GetOriginalText() : QString(), c.rows[row].problem);
        }
    }
}

TEST_F(FileListTest, ChoosersChangeTheEngineItemsStreams)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"tracks.mkv"});
    ASSERT_EQ(uids.size(), 1u);
    ASSERT_EQ(m_engine->GetItem(uids[0]).GetEnabledAudioStreams().size(), 1u);
    Ui_DataItemWidget* const ui = RowWidget(0)->GetUi();
    ASSERT_EQ(ui->audioStreamPanel->currentWidget(), ui->audioStreamPage);

    emit ui->audioStreamComboBox->currentIndexesChanged(QVector<int>{0, 1});
    ASSERT_TRUE(WaitUntil([&] { return m_engine->GetItem(uids[0]).GetEnabledAudioStreams().size() == 2; }));

    ASSERT_EQ(ui->subtitlesStreamPanel->currentWidget(), ui->subtitlesStreamPage);
    const size_t before = m_engine->GetItem(uids[0]).GetEnabledSubtitleStreams().size();
    // Another entry than the chosen one, never the last ("add subtitles").
    const int chosen = m_list->index(0).data(SelectedSubtitleStreamRole).toInt();
    emit ui->subtitlesStreamComboBox->currentIndexChanged(chosen == 0 ? 1 : 0);
    ASSERT_TRUE(WaitUntil([&] { return m_engine->GetItem(uids[0]).GetEnabledSubtitleStreams().size() != before; }));
}

TEST_F(FileListTest, DelegateSignalsReachOnlyTheRowOfTheirUid)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"tracks.mkv", "subs2.mkv"});
    QSignalSpy first(RowWidget(0), &DataItemWidget::DataEdited);
    QSignalSpy second(RowWidget(1), &DataItemWidget::DataEdited);
    emit delegate->Subtitles().SubtitlesIndexChangedForItem(1, uids[1]);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 1);

    QSignalSpy selected(delegate, &DataItemDelegate::ItemSelected);
    RowWidget(1)->GetUi()->editButton->setEnabled(true);
    RowWidget(1)->GetUi()->editButton->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<std::string>(), uids[1]);
}

TEST_F(FileListTest, TheRemoveButtonRemovesItsRow)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3"});
    RowWidget(0)->GetUi()->RemoveBtn->click();
    Settle();
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{uids[1]}));
    EXPECT_EQ(m_engine->GetItemUids(), (std::vector<std::string>{uids[1]}));
}

TEST_F(FileListTest, ADropOfFilesOnTheMainWindowsListIsAddedAsOneBatch)
{
    MainForm form;
    qRegisterMetaType<PathList>("Brenic::PathList");
    QSignalSpy lists(&form, &MainForm::AddListItems);
    QSignalSpy singles(&form, &MainForm::AddItem);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(s_clips->Path("clip.mp4").ToQString()),
                  QUrl::fromLocalFile(s_clips->Path("tone.mp3").ToQString()), QUrl("https://example.com/x.mp4")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.GetListView()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the main window accepts every drag of files";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.GetListView()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(lists.count(), 0) << "the paths are added after the drop event returned";
    QCoreApplication::processEvents();
    ASSERT_EQ(lists.count(), 1);
    EXPECT_EQ(singles.count(), 0);
    EXPECT_EQ(lists.at(0).at(0).value<PathList>().size(), 2u);
}

// The joined output's row in the list, in the program's theme: its name, size, count and length
// each show in full in the room the row gives them, whatever the name is.
TEST_F(FileListTest, TheJoinedOutputsRowShowsItsWholeNameAndSize)
{
    const Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());

    m_engine->UpdateGeneralPreset(Mp4());
    AddClips(std::vector<std::string>{"clip.mp4", "clip.mp4", "clip.mp4", "clip.mp4"});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The joined output is named after the first input.
    const QStringList names{"renamed clip.mp4", "renamed clip long name.mp4", "Holiday 2026 (final cut).mp4",
                            "clip1.mp4", "WWW iii.mp4", "x.mp4"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        m_list->setData(m_list->index(0), name, OutputFileNameRole);
        Settle();
        m_list->SetJoinModeEnabled(true);
        ASSERT_TRUE(m_list->IsJoinRowShown());
        DataItemWidget* const row = RowWidget(0);
        ASSERT_TRUE(row);
        ASSERT_TRUE(WaitUntil([&] {
            return row->HasJoinedPage() && delegate->PendingRefreshes() == 0 &&
                   row->findChild<Gui::ExtendedLabel*>("joinedFilename")->GetOriginalText() == name;
        }));
        Settle();
        QWidget* const page = row->findChild<QWidget*>("joinedFilename")->parentWidget();
        ASSERT_GT(page->width(), 900) << "the row has room for all of it";
        int shown = 0;
        for (QLabel* const label : page->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            ++shown;
            auto* const eliding = qobject_cast<Gui::ExtendedLabel*>(label);
            EXPECT_FALSE(label->text().contains(QChar(0x2026))) << label->objectName().toStdString() << ": "
                                                                << label->text().toStdString();
            if (eliding) {
                EXPECT_EQ(label->text().toStdString(), eliding->GetOriginalText().toStdString())
                    << label->objectName().toStdString();
            }
        }
        EXPECT_GE(shown, 4) << "name, count, length and size";
        m_list->SetJoinModeEnabled(false);
        Settle();
    }
}

namespace {

// At every paint inside a list's viewport, notes where each row's widget is; Misplaced then
// names the paints that showed a row's widget elsewhere than where it stays once the list has
// settled: a frame the window system shows with rows at their places before the change.
class RowPlacesAtPaint : public QObject {
public:
    RowPlacesAtPaint(QListView& view, QAbstractItemModel& model) : m_view(view), m_model(model)
    {
        qApp->installEventFilter(this);
    }
    ~RowPlacesAtPaint() override { qApp->removeEventFilter(this); }

    int Paints() const { return int(m_seen.size()); }
    QStringList Misplaced() const
    {
        const std::map<QWidget*, QRect> settled = Places();
        QStringList misplaced;
        for (size_t paint = 0; paint < m_seen.size(); ++paint)
            for (const auto& seen : m_seen[paint]) {
                const auto now = settled.find(seen.first);
                if (now != settled.end() && now->second != seen.second)
                    misplaced << QString("paint %1: a row at y %2, its place y %3")
                                     .arg(paint)
                                     .arg(seen.second.y())
                                     .arg(now->second.y());
            }
        misplaced.removeDuplicates();
        return misplaced;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget &&
            (widget == m_view.viewport() || m_view.viewport()->isAncestorOf(widget)))
            m_seen.push_back(Places());
        return QObject::eventFilter(watched, event);
    }

private:
    std::map<QWidget*, QRect> Places() const
    {
        std::map<QWidget*, QRect> places;
        for (int row = 0; row < m_model.rowCount(); ++row) {
            QWidget* const rowWidget = m_view.indexWidget(m_model.index(row, 0));
            if (!rowWidget || !rowWidget->isVisible())
                continue;
            const QRect at(rowWidget->mapTo(m_view.viewport(), QPoint()), rowWidget->size());
            if (at.intersects(m_view.viewport()->rect()))
                places[rowWidget] = at;
        }
        return places;
    }

    QListView& m_view;
    QAbstractItemModel& m_model;
    std::vector<std::map<QWidget*, QRect>> m_seen;
};

} // namespace

// Ticking or unticking Join adds or takes away the joined output's row at the top, so every row
// moves by that row's height. No paint may show a row where it was before: the rows are moved
// before the window is painted again, also when a repaint follows the change at once.
TEST_F(FileListTest, NoPaintShowsTheRowsWhereTheyWereBeforeJoinIsTickedOrUnticked)
{
    AddClips(std::vector<std::string>{"clip.mp4", "clip.mp4", "clip.mp4", "clip.mp4"});
    m_list->setData(m_list->index(0), "renamed clip.mp4", OutputFileNameRole);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    Settle();
    for (const bool join : {true, false, true, false}) {
        SCOPED_TRACE(join ? "ticked" : "unticked");
        ASSERT_TRUE(WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
        Settle();
        const QImage before = Shown();
        RowPlacesAtPaint check(*view, *m_list);
        // What the main window does on the Join box's toggle, then the mediator.
        view->setSpacing(join ? 0 : 4);
        m_list->SelectAllItems(join);
        m_list->SetJoinModeEnabled(join);
        ASSERT_EQ(m_list->IsJoinRowShown(), join);
        // What the Join box does after telling of its click: it repaints itself at once, and
        // with it whatever the change has left to paint. The window then shows the list as it was
        // or as it ends up, not a mixture of the two.
        view->repaint();
        const QImage shown = Shown();
        ASSERT_TRUE(WaitUntil([&] { return delegate->PendingRefreshes() == 0; }));
        Settle();
        const QImage after = Shown();
        EXPECT_TRUE(shown == before || shown == after) << "the frame shown at once mixes the old and new list";
        EXPECT_GT(check.Paints(), 0);
        const QStringList misplaced = check.Misplaced();
        EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join("; ").toStdString();
    }
}

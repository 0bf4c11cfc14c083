// The list model over the real engine: rows in engine order, the joined-output row, reordering by
// drag and drop, removals while locked, and the texts and flags it answers itself.
#include "ListFixtures.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"

#include <QDataStream>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Brenic;
using ListFixtures::ListModelFixture;
using ListFixtures::WaitUntil;

namespace {

// Drives MediaFileListModel over a real engine and compares what the rows show with the order and
// content the engine holds. Changes go in through the list or straight into the engine; where the
// result arrives later through events, the tests wait with WaitUntil or Settle before they read.
// In join mode the joined-output row takes row 0 and moves the item rows down by one, so row
// numbers and item counts then differ. Signal spies check how changes are announced to a view, not
// just the final state.
class MediaFileListModelTest : public ListModelFixture {
protected:
    // Turned into a number so that several rows can be compared as one vector. The tests expect 1
    // for a row outside join mode, 2 for the joined-output row and 3 for its inputs.
    int StateOfRow(int row) const { return int(m_list->index(row).data(ItemStateRole).value<MediaFileItemStates>()); }
};

// Writes the uids one after another as QStrings, the layout that the list's own mimeData is read
// back with further down. Building it by hand allows payloads with several uids or an unknown one.
// The caller owns the returned object.
QMimeData* Payload(const QStringList& uids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString& uid : uids)
        stream << uid;
    auto* data = new QMimeData;
    data->setData("x-application/mediafilelist-itemUid", bytes);
    return data;
}

} // namespace

TEST_F(MediaFileListModelTest, RowsFollowTheEngineOrderAlsoForDuplicates)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    ASSERT_EQ(uids.size(), 3u);
    EXPECT_EQ(uids, m_engine->GetItemUids());
    EXPECT_EQ(m_list->index(1).data(TitleRole).toString(), "tone");

    m_list->DuplicateItems({uids[0]});
    // The copy is not expected to be there when DuplicateItems returns, so the order is compared
    // only once the fourth item is listed.
    ASSERT_TRUE(WaitUntil([&] { return m_list->GetItemCount() == 4; }));
    EXPECT_EQ(ListedUids(), m_engine->GetItemUids()) << "the copy is listed where the engine put it";
    EXPECT_EQ(m_list->GetIndexByUid(uids[0]).row(), 0);
    EXPECT_FALSE(m_list->GetIndexByUid("not-listed").isValid());
    // A row past the end gives an empty uid and no failure. The joined-output row gives the same
    // answer, so an empty uid alone does not mean that the row is missing.
    EXPECT_EQ(m_list->GetUidByIndex(size_t(7)), "");
}

TEST_F(MediaFileListModelTest, JoinRowAppearsAndLeavesWithJoinMode)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tracks.mkv", "subs2.mkv"});
    ASSERT_EQ(uids.size(), 3u);
    // The count, the size and the duration of the joined row are built from the selected inputs,
    // so all three are selected before they are checked.
    m_list->SelectAllItems(true);
    QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_list.get(), &QAbstractItemModel::rowsRemoved);

    m_list->SetJoinModeEnabled(true);
    ASSERT_EQ(m_list->rowCount(), 4);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. 0 and 0 mean that one row
    // came in at the top and the item rows were not reset.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    EXPECT_EQ(m_list->GetUidByIndex(size_t(0)), "");
    EXPECT_EQ(m_list->GetUidByIndex(size_t(1)), uids[0]);
    EXPECT_EQ(m_list->GetIndexByUid(uids[0]).row(), 1);
    // The joined-output row is a row but not an item: rowCount is 4 while GetItemCount stays 3.
    EXPECT_EQ(m_list->GetItemCount(), 3u);
    EXPECT_EQ((std::vector<int>{StateOfRow(0), StateOfRow(1), StateOfRow(2), StateOfRow(3)}),
              (std::vector<int>{2, 3, 3, 3}));
    EXPECT_EQ(m_list->GetJoinedFileIndex().row(), 0);
    EXPECT_EQ(m_list->index(0).data(SelectedCountRole).toInt(), 3);
    const qlonglong total = m_list->index(1).data(InputSizeRole).toLongLong() +
                            m_list->index(2).data(InputSizeRole).toLongLong() +
                            m_list->index(3).data(InputSizeRole).toLongLong();
    EXPECT_EQ(m_list->index(0).data(InputSizeRole).toLongLong(), total);
    EXPECT_GT(m_list->index(0).data(DurationRole).toLongLong(), 2000000);
    // Unlike an item row, the joined-output row cannot be selected, dragged or used as a drop
    // target.
    EXPECT_EQ(m_list->flags(m_list->index(0)), Qt::ItemIsEditable | Qt::ItemIsEnabled);

    // Rows 1 to 3 are the inputs, because row 0 is now the joined output.
    m_list->SelectItem(1, false);
    m_list->SelectItem(2, false);
    m_list->SelectItem(3, false);
    Settle();
    EXPECT_EQ(m_list->index(0).data(InputSizeRole).toLongLong(), 0) << "only inputs marked for conversion count";

    m_list->SetJoinModeEnabled(true);
    EXPECT_EQ(inserted.count(), 1) << "switching on twice changes nothing";

    m_list->SetJoinModeEnabled(false);
    EXPECT_EQ(m_list->rowCount(), 3);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(m_engine->IsJoinModeEnabled());
    EXPECT_EQ(StateOfRow(0), 1);
    // With the top row gone the items move back up, so the first uid is at row 0 again.
    EXPECT_EQ(m_list->GetUidByIndex(size_t(0)), uids[0]);
}

TEST_F(MediaFileListModelTest, JoinModeNeedsTwoItems)
{
    AddClips(std::vector<std::string>{"clip.mp4"});
    // The request is refused as a whole. The list must not add its row while the engine stays out
    // of join mode, or the two would disagree.
    m_list->SetJoinModeEnabled(true);
    EXPECT_EQ(m_list->rowCount(), 1);
    EXPECT_FALSE(m_engine->IsJoinModeEnabled());
    EXPECT_FALSE(m_list->IsJoinPossible());
}

TEST_F(MediaFileListModelTest, JoinRowLeavesWhenTheEngineLeavesJoinModeOnARemoval)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tracks.mkv"});
    m_list->SetJoinModeEnabled(true);
    ASSERT_EQ(m_list->rowCount(), 3);

    // Row 1 is the first clip, below the joined output. Its removal leaves a single item, too few
    // for joining, so the engine ends join mode by itself and the list has to follow.
    m_list->RemoveItem(size_t(1));
    Settle();
    EXPECT_FALSE(m_engine->IsJoinModeEnabled());
    ASSERT_EQ(m_list->rowCount(), 1) << "no joined-output row without join mode";
    EXPECT_EQ(m_list->GetUidByIndex(size_t(0)), uids[1]);
    EXPECT_EQ(StateOfRow(0), 1);
}

TEST_F(MediaFileListModelTest, RemoveAllInJoinModeRemovesTheJoinRowToo)
{
    AddClips(std::vector<std::string>{"clip.mp4", "tracks.mkv"});
    m_list->SetJoinModeEnabled(true);
    QSignalSpy about(m_list.get(), &MediaFileListModel::ItemAboutToRemove);
    m_list->RemoveAllFiles();
    EXPECT_EQ(m_list->rowCount(), 0);
    EXPECT_EQ(m_engine->GetItemCount(), 0u);
    // Removing everything is announced once with an empty uid, not once for each file. A receiver
    // has to read the empty uid as the whole list.
    ASSERT_EQ(about.count(), 1);
    EXPECT_EQ(about.at(0).at(0).value<std::string>(), "");

    // On an empty list: announced, passed on, and no rows reported removed.
    QSignalSpy removed(m_list.get(), &QAbstractItemModel::rowsRemoved);
    m_list->RemoveAllFiles();
    EXPECT_EQ(about.count(), 2);
    EXPECT_EQ(removed.count(), 0);
}

TEST_F(MediaFileListModelTest, DropsReorderRowsAndTheEngine)
{
    const std::vector<std::string> xyz = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    ASSERT_EQ(xyz.size(), 3u);
    const std::string X = xyz[0], Y = xyz[1], Z = xyz[2];
    // The row and parent follow Qt's drop convention: a row of 0 or more under the root is the gap
    // above that row, -1 under the root is the area below the list, and -1 under a valid parent
    // means onto that item.
    struct Case {
        const char* what;
        std::string dragged;
        int row;
        int parentRow;  // -1: the root
        std::vector<std::string> expected;
    };
    // A gap is counted while the dragged row is still in place. X into gap 2 leaves row 0, so the
    // gap becomes position 1 and the order is Y, X, Z. Dropped onto an item, the dragged one takes
    // that item's row number: X onto Z ends at row 2, Z onto X at row 0. Both gaps next to Y leave
    // it where it is.
    const Case cases[] = {
        {"X into the gap between Y and Z", X, 2, -1, {Y, X, Z}},
        {"X below Z", X, -1, -1, {Y, Z, X}},
        {"X past the last row", X, 3, -1, {Y, Z, X}},
        {"Z onto X", Z, -1, 0, {Z, X, Y}},
        {"X onto Y", X, -1, 1, {Y, X, Z}},
        {"X onto Z, the last item", X, -1, 2, {Y, Z, X}},
        {"Y into the gap above it", Y, 1, -1, {X, Y, Z}},
        {"Y into the gap below it", Y, 2, -1, {X, Y, Z}},
    };
    for (const Case& c : cases) {
        // Back to X, Y, Z: X to the top, then Z to the end.
        std::unique_ptr<QMimeData> top(m_list->mimeData({m_list->GetIndexByUid(X)}));
        // The two resetting drops work from any order of the three: with X first and Z last, Y
        // must be in the middle. Each case can therefore start from the same rows whatever the
        // case before it did.
        m_list->dropMimeData(top.get(), Qt::MoveAction, 0, 0, QModelIndex());
        std::unique_ptr<QMimeData> end(m_list->mimeData({m_list->GetIndexByUid(Z)}));
        m_list->dropMimeData(end.get(), Qt::MoveAction, -1, 0, QModelIndex());
        ASSERT_EQ(ListedUids(), xyz);
        // The spies are created after the reset, so its drops are not counted.
        QSignalSpy dropped(m_list.get(), &MediaFileListModel::ElementDropped);
        QSignalSpy moved(m_list.get(), &QAbstractItemModel::rowsMoved);
        std::unique_ptr<QMimeData> data(m_list->mimeData({m_list->GetIndexByUid(c.dragged)}));
        const QModelIndex parent = c.parentRow < 0 ? QModelIndex() : m_list->index(c.parentRow);
        // The drop is accepted even when it changes nothing, as in the two cases that put Y beside
        // itself.
        EXPECT_TRUE(m_list->dropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent)) << c.what;
        EXPECT_EQ(ListedUids(), c.expected) << c.what;
        EXPECT_EQ(m_engine->GetItemUids(), c.expected) << c.what << ": the engine gets the order";
        EXPECT_EQ(moved.count(), 0) << c.what << ": rows are reported changed, not moved";
        if (c.expected != xyz) {
            ASSERT_EQ(dropped.count(), 1) << c.what;
            // The index in the signal must already point to the new place, so the uid is looked up
            // after the move.
            EXPECT_EQ(m_list->GetUidByIndex(dropped.at(0).at(0).toModelIndex()), c.dragged) << c.what;
        } else {
            EXPECT_EQ(dropped.count(), 0) << c.what;
        }
    }
}

TEST_F(MediaFileListModelTest, DropEdgeCases)
{
    const std::vector<std::string> xyz = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    const std::string X = xyz[0], Y = xyz[1], Z = xyz[2];

    std::unique_ptr<QMimeData> two(Payload({QString::fromStdString(X), QString::fromStdString(Y)}));
    m_list->dropMimeData(two.get(), Qt::MoveAction, -1, 0, QModelIndex());
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{X, Z, Y})) << "only the last uid of the payload moves";

    // An unknown uid does not make the drop fail. The payload has the right format, so it is
    // accepted, but no row moves.
    std::unique_ptr<QMimeData> unknown(Payload({"not-listed"}));
    EXPECT_TRUE(m_list->dropMimeData(unknown.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{X, Z, Y}));

    QMimeData foreign;
    // Plain text lacks the list's own format, and this is what makes the drop refused.
    foreign.setText("x");
    EXPECT_FALSE(m_list->dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));

    // In join mode a drop above the joined-output row goes to the end.
    m_list->SetJoinModeEnabled(true);
    std::unique_ptr<QMimeData> top(m_list->mimeData({m_list->GetIndexByUid(X)}));
    m_list->dropMimeData(top.get(), Qt::MoveAction, 0, 0, QModelIndex());
    // Starting from X, Z, Y, the drop at row 0 sends X to the end. The joined-output row keeps the
    // top place, as the next check shows.
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{Z, Y, X}));
    EXPECT_EQ(m_list->GetUidByIndex(size_t(0)), "");
}

TEST_F(MediaFileListModelTest, RemovalsWhileLockedRunAfterTheLastUnlock)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3", "tracks.mkv"});
    QSignalSpy about(m_list.get(), &MediaFileListModel::ItemAboutToRemove);

    // Locks are counted. Two calls need two unlocks before the waiting removals run.
    m_list->Lock();
    m_list->Lock();
    m_list->RemoveItem(size_t(0));
    // The first removal is still waiting, so row 1 is still the second clip. Each request has to
    // remember its item and not its row: after the first removal, row 1 would be the third clip,
    // which must stay.
    m_list->RemoveItem(QPersistentModelIndex(m_list->index(1)));
    EXPECT_EQ(m_list->rowCount(), 3);
    EXPECT_EQ(m_engine->GetItemCount(), 3u);
    // The announcement waits together with the removal, so receivers are not told about a row that
    // is still listed.
    EXPECT_EQ(about.count(), 0);

    m_list->Unlock();
    EXPECT_EQ(m_list->rowCount(), 3) << "still locked by the outer caller";
    m_list->Unlock();
    EXPECT_EQ(ListedUids(), (std::vector<std::string>{uids[2]}));
    EXPECT_EQ(m_engine->GetItemUids(), (std::vector<std::string>{uids[2]}));

    m_list->Lock();
    // A request to remove everything is held back by the lock just like the removal of a single
    // row.
    m_list->RemoveAllFiles();
    EXPECT_EQ(m_list->rowCount(), 1);
    m_list->Unlock();
    EXPECT_EQ(m_list->rowCount(), 0);
    m_list->Unlock();  // an extra unlock is harmless
    EXPECT_FALSE(m_list->IsLocked());
}

TEST_F(MediaFileListModelTest, DataFlagsAndPayloadOfItemRows)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3"});
    const QModelIndex first = m_list->index(0);
    EXPECT_EQ(first.data(ItemUidRole).toString().toStdString(), uids[0]);
    EXPECT_EQ(first.data(ItemStateRole).value<MediaFileItemStates>(), ItemStateNormal);
    EXPECT_EQ(first.data(MediaFileListModel::OutputContainerRole).toString(), "mp4");
    EXPECT_FALSE(first.data(Qt::UserRole + 60).isValid());
    // index(5) is out of range and gives an invalid index, whose data() answers without asking the
    // model. The setData call below passes the same kind of index to the model itself, which has
    // to refuse it.
    EXPECT_FALSE(m_list->index(5).data(TitleRole).isValid());
    EXPECT_FALSE(m_list->setData(m_list->index(5), "x", OutputFileNameRole));

    // A selection may hold an invalid index. It must not leave an empty entry in the payload,
    // because a drop reads the uids one after another.
    std::unique_ptr<QMimeData> payload(m_list->mimeData({first, QModelIndex()}));
    EXPECT_EQ(m_list->mimeTypes(), QStringList{"x-application/mediafilelist-itemUid"});
    QDataStream stream(payload->data("x-application/mediafilelist-itemUid"));
    QString read;
    stream >> read;
    EXPECT_EQ(read.toStdString(), uids[0]);
    EXPECT_TRUE(stream.atEnd()) << "invalid indexes are skipped";

    m_list->SelectAllItems(false);
    // The status is 0 for no selected item, 1 for some and 2 for all of them.
    EXPECT_EQ(m_list->GetSelectionStatus(), 0);
    m_list->SelectItem(1, true);
    EXPECT_EQ(m_list->GetSelectionStatus(), 1);
    m_list->SelectAllItems(true);
    EXPECT_EQ(m_list->GetSelectionStatus(), 2);
    EXPECT_EQ(m_list->GetFirstSelectedIndex().row(), 0);

    const Qt::ItemFlags all = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                              Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    EXPECT_EQ(m_list->flags(first), all);
    // The root accepts drops, which is what allows dropping into the gaps and below the last row.
    // A disabled list takes even that flag away.
    EXPECT_EQ(m_list->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    m_list->SetEnabled(false);
    EXPECT_EQ(m_list->flags(first), Qt::NoItemFlags);
    EXPECT_EQ(m_list->flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(MediaFileListModelTest, ALongListArrivesInPartsCompleteAndInItsOrder)
{
    const std::vector<ioPath> kinds{s_clips->Path("clip.mp4"), s_clips->Path("tone.mp3"), s_clips->Path("tracks.mkv"),
                                    s_clips->Extra("image.png")};
    // Two full parts and 50 more files, so the list needs at least three insertions and ends with
    // a part that is not full.
    const size_t count = 2 * MediaFileListModel::ADD_PART_SIZE + 50;
    PathList paths;
    // The kinds are mixed so that a wrong order shows. The first six files take kinds 0, 3, 2, 1,
    // 0, 0; the i / 5 term shifts the pattern every five files, so it does not simply repeat every
    // four.
    for (size_t i = 0; i < count; ++i)
        paths.push_back(kinds[(i * 7 + i / 5) % kinds.size()]);
    QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);

    m_list->AddListItems(paths, Mp4());
    EXPECT_EQ(m_list->GetItemCount(), MediaFileListModel::ADD_PART_SIZE) << "the first part is listed at once";
    EXPECT_EQ(m_engine->GetItemUids().size(), MediaFileListModel::ADD_PART_SIZE) << "the rest waits in the list";
    // Files not yet handed to the engine are counted as waiting. Listed and waiting files together
    // make up the whole request.
    EXPECT_EQ(m_list->GetWaitingFileCount(), count - MediaFileListModel::ADD_PART_SIZE);
    // Asked for while the list is being added: it comes after the whole list.
    m_list->AddItem(s_clips->Path("subs2.mkv"), Mp4());
    // One file from the call above and two from this one explain the count + 3 awaited below.
    m_list->AddListItems({s_clips->Path("clip.mp4"), s_clips->Path("tone.mp3")}, Mp4());

    ASSERT_TRUE(WaitUntil([&] { return m_list->GetItemCount() == count + 3; }));
    // The expected number is already reached here. Processing the remaining events gives a file
    // listed twice the chance to show up.
    Settle();
    EXPECT_EQ(m_list->GetItemCount(), count + 3) << "every file once";
    EXPECT_EQ(m_list->GetWaitingFileCount(), 0u);
    EXPECT_GE(inserted.count(), 3);
    // The last row is inclusive, hence the + 1. No insertion may exceed the part size, or a long
    // list would hold up the event loop again.
    for (const QList<QVariant>& rows : inserted)
        EXPECT_LE(size_t(rows.at(2).toInt() - rows.at(1).toInt() + 1), MediaFileListModel::ADD_PART_SIZE);
    const std::vector<std::string> listed = ListedUids();
    EXPECT_EQ(listed, m_engine->GetItemUids());
    PathList expected = paths;
    expected.push_back(s_clips->Path("subs2.mkv"));
    expected.push_back(s_clips->Path("clip.mp4"));
    expected.push_back(s_clips->Path("tone.mp3"));
    PathList shown;
    for (size_t row = 0; row < listed.size(); ++row) {
        // The path comes from the engine and the title below from the row, so both sides are
        // compared with the order requested.
        shown.push_back(m_engine->GetItem(listed[row]).GetSourcePath());
        EXPECT_EQ(m_list->index(int(row)).data(TitleRole).toString().toStdString(),
                  expected[row].stem().utf8string()) << "row " << row;
    }
    EXPECT_EQ(shown, expected);
}

// A later part of a long list is listed in the turn after the engine took it. What happens to its
// files in between (a change the list cannot show yet, removing all) is what the rows show.
TEST_F(MediaFileListModelTest, APartTakenByTheEngineAndNotYetListedIsListedAsTheEngineHasIt)
{
    const PathList paths(3 * MediaFileListModel::ADD_PART_SIZE, s_clips->Path("clip.mp4"));
    m_list->AddListItems(paths, Mp4());
    // Processes events one round at a time until the engine holds more items than the list shows.
    // It also stops when no file is waiting, so it cannot loop for ever if that moment never
    // comes, and the return value tells which of the two happened.
    const auto waitForUnlisted = [&] {
        while (m_list->GetWaitingFileCount() > 0 && m_engine->GetItemUids().size() == m_list->GetItemCount())
            QCoreApplication::processEvents();
        return m_engine->GetItemUids().size() > m_list->GetItemCount();
    };
    ASSERT_TRUE(waitForUnlisted()) << "the engine took the second part before the list listed it";
    // Both sides keep the same order, so the engine's item at the position equal to the list's
    // count is the first one without a row.
    const std::string renamed = m_engine->GetItemUids().at(m_list->GetItemCount());
    // The list has no row for this item yet and cannot show the change when it is reported. The
    // row added later must start with the new name.
    m_engine->SetDestinationFileNameForItem(renamed, ioPath("renamed"));

    ASSERT_TRUE(WaitUntil([&] { return m_list->GetItemCount() == paths.size(); }));
    Settle();
    EXPECT_EQ(ListedUids(), m_engine->GetItemUids()) << "every file once, in the engine's order";
    EXPECT_EQ(m_list->GetIndexByUid(renamed).data(OutputFileNameRole).toString(), "renamed.mp4");

    // Removing all while a part is taken and not listed leaves no row of it.
    m_list->RemoveAllFiles();
    Settle();
    m_list->AddListItems(paths, Mp4());
    ASSERT_TRUE(waitForUnlisted());
    // Items are now in three places: listed, taken by the engine but not listed, and waiting. All
    // three must be emptied, and the late listing must not bring rows back.
    m_list->RemoveAllFiles();
    Settle();
    EXPECT_EQ(m_list->rowCount(), 0);
    EXPECT_TRUE(m_engine->GetItemUids().empty());
    EXPECT_EQ(m_list->GetWaitingFileCount(), 0u);
}

TEST_F(MediaFileListModelTest, RemovingAllDuringALongAddDropsTheFilesStillWaiting)
{
    const PathList paths(3 * MediaFileListModel::ADD_PART_SIZE, s_clips->Path("clip.mp4"));
    m_list->AddListItems(paths, Mp4());
    // Makes sure that the removal really falls in the middle of the add, with only the first part
    // taken.
    ASSERT_GT(m_list->GetWaitingFileCount(), 0u);
    m_list->RemoveAllFiles();
    // The waiting files are dropped within the call itself. Processing events afterwards shows
    // that no planned part is still delivered.
    EXPECT_EQ(m_list->GetWaitingFileCount(), 0u);
    Settle();
    EXPECT_EQ(m_list->rowCount(), 0);
    EXPECT_TRUE(m_engine->GetItemUids().empty());

    // The list takes adds as before.
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4", "tone.mp3"});
    EXPECT_EQ(uids.size(), 2u);
    EXPECT_EQ(uids, m_engine->GetItemUids());
}

TEST_F(MediaFileListModelTest, AnEngineChangeRefreshesTheRowsDataObjectFirst)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4"});
    QString seenName;
    // The row is read while the signal is being sent, as a view would do. If the signal came
    // before the row's data was refreshed, the old name would be recorded; it is not empty, so the
    // wait would end with it and the comparison fail.
    QObject::connect(m_list.get(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& topLeft) {
        seenName = topLeft.data(OutputFileNameRole).toString();
    });
    m_engine->SetDestinationFileNameForItem(uids[0], ioPath("renamed"));
    ASSERT_TRUE(WaitUntil([&] { return !seenName.isEmpty(); }));
    EXPECT_EQ(seenName, "renamed.mp4");
}

TEST_F(MediaFileListModelTest, AFailedDvdIsReportedWithThePlainFolderName)
{
    QTemporaryDir folder;
    // The folder name contains markup characters. The message must show them as they are, neither
    // escaped nor removed.
    const QString dvd = folder.path() + "/<b>movie</b>";
    // The folder has the layout of a DVD but no content, so opening it has to fail.
    ASSERT_TRUE(QDir().mkpath(dvd + "/VIDEO_TS"));
    QSignalSpy errors(m_list.get(), &MediaFileListModel::Error);
    m_list->AddDVD(ioPath(dvd.toStdString()), Mp4());
    // The failure arrives as a signal some time after AddDVD has returned, and no row may be left
    // behind for the folder.
    ASSERT_TRUE(WaitUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.at(0).at(0).toString(), "");
    EXPECT_TRUE(errors.at(0).at(1).toString().contains("<b>movie</b>"));
    EXPECT_EQ(m_list->rowCount(), 0);

    // The error code selects the text: 43 gives the advice to move the files, while 1 gives the
    // short message. Both put the folder path in quotation marks.
    EXPECT_EQ(MediaFileListModel::DVDFailureText(ioPath("/m"), Proc::TranscodingErrors(43)),
              "Cannot open DVD from the specified folder: \"/m\"\nPlease move the file(s) to a path containing only "
              "Latin (non-Unicode) characters and try again.");
    EXPECT_EQ(MediaFileListModel::DVDFailureText(ioPath("/m"), Proc::TranscodingErrors(1)),
              "Sorry, failed to open DVD in the folder \"/m\"");
}

TEST_F(MediaFileListModelTest, ADestroyedModelReceivesNoFurtherEvents)
{
    AddClips(std::vector<std::string>{"clip.mp4"});
    // The tester goes first, so it does not outlive the list.
    m_tester.reset();
    m_list.reset();
    // The engine lives on and reports a new item after the list has been destroyed. A subscription
    // left behind would call into the deleted object, at the latest while Settle processes the
    // remaining events.
    m_engine->AddItem(s_clips->Path("tone.mp3"));
    m_engine->WaitForAnalysis();
    Settle();
    EXPECT_EQ(m_engine->GetItemCount(), 2u);
}

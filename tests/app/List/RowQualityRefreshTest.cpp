// A row's quality level follows the item's preset: a customised preset given by the output size
// popup, and its reset, reach the row's data.
#include "ListFixtures.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"

#include <gtest/gtest.h>

using namespace Brenic;
using ListFixtures::ListModelFixture;
using ListFixtures::WaitUntil;

TEST_F(ListModelFixture, RowQualityFollowsACustomisedPreset)
{
    const std::vector<std::string> uids = AddClips(std::vector<std::string>{"clip.mp4"});
    ASSERT_EQ(uids.size(), 1u);
    const QModelIndex row = m_list->GetIndexByUid(uids[0]);
    // The MP4 preset's quality mode: the video's automatic bitrate, "Good".
    ASSERT_EQ(row.data(BitrateQualityRole).toInt(), 3);

    SP<Conf::IPreset> customised = Mp4()->Clone();
    const size_t video = size_t(customised->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO).front());
    Core::Property stream = customised->GetStream(video);
    Core::Property& codec = stream[Conf::IPreset::KEY_FILTER_VIDEO_CODEC];
    codec.SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR);
    codec.SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, 10000000);  // far above the automatic one
    customised->ReplaceStream(video, stream);
    m_engine->UpdateCustomizedPresetForItem(uids[0], customised);
    EXPECT_TRUE(WaitUntil([&] { return m_list->GetIndexByUid(uids[0]).data(BitrateQualityRole).toInt() == 5; }));

    m_engine->ResetCustomizedPresetForItem(uids[0]);
    EXPECT_TRUE(WaitUntil([&] { return m_list->GetIndexByUid(uids[0]).data(BitrateQualityRole).toInt() == 3; }));
}

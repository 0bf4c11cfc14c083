// The rows' "Add Subtitle..." entry on clips analysed by the real engine, with the file dialog
// answered through the dialog seam: where the dialog opens, what reaches the engine, what is chosen.
#include "List/MediaFileDataHelper.h"
#include "List/MediaFileItemRole.h"
#include "RowFixtures.h"
#include "media/StreamInfoBase.h"
#include "widgets/StandardDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Brenic;
using RowFixtures::CataloguePreset;
using Dialogs = Gui::StandardDialogs;

namespace {

class AddSubtitlesTest : public RowFixtures::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Dialogs::SetAnswerProvider([this](Dialogs::Request& request) {
            asked.push_back(request);
            return answer;
        });
    }
    void TearDown() override
    {
        Dialogs::SetAnswerProvider(nullptr);
        ModelFixture::TearDown();
    }
    // Chooses the row's "Add Subtitle..." entry, as the row's subtitle chooser does.
    void ChooseAddSubtitle(MediaFileDataHelper& helper)
    {
        const QStringList labels = helper.GetData(SubtitleStreamListRole).toStringList();
        ASSERT_EQ(labels.last(), "Add Subtitle...");
        EXPECT_TRUE(helper.SetData(SelectedSubtitleStreamRole, labels.size() - 1));
        Settle();
        helper.Update();
    }
    std::vector<std::string> SubtitleFiles(const std::string& uid) const
    {
        std::vector<std::string> files;
        for (const auto& stream : m_model->GetItem(uid).GetSubtitleStreamList())
            files.push_back(ClientAPI::GetSourceFilePath(stream).utf8string());
        return files;
    }

    std::vector<Dialogs::Request> asked;
    QStringList answer;
};

} // namespace

TEST_F(AddSubtitlesTest, PickedFilesReachTheEngineAndTheNextDialogOpensWhereTheyWere)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    const std::string source = s_clips->Path("tracks.mkv").utf8string();
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("other.srt");
    ASSERT_TRUE(QFile::copy(s_clips->Path("extra.srt").ToQString(), other));

    ChooseAddSubtitle(helper);  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::OpenFiles);
    EXPECT_EQ(asked[0].caption, "Select subtitles file");
    EXPECT_EQ(asked[0].folder, QFileInfo(QString::fromStdString(source)).absolutePath()) << "beside the source";
    EXPECT_EQ(asked[0].filter, "Subtitle files (*.srt *.ass *.ssa);;All files (*.*)");
    EXPECT_EQ(asked[0].selectedFilter, "Subtitle files (*.srt *.ass *.ssa)");
    EXPECT_EQ(asked[0].options, QFileDialog::ReadOnly);
    EXPECT_EQ(SubtitleFiles(uid), std::vector<std::string>{source});

    answer = QStringList{other};
    ChooseAddSubtitle(helper);
    EXPECT_EQ(SubtitleFiles(uid), (std::vector<std::string>{source, other.toStdString()}));
    EXPECT_EQ(helper.GetData(SubtitleStreamListRole).toStringList().at(1), "other.srt");

    // Picking a file the item carries already chooses it and adds nothing.
    answer = QStringList{other};
    ChooseAddSubtitle(helper);
    EXPECT_EQ(asked.back().folder, elsewhere.path()) << "where the subtitles were picked last";
    EXPECT_EQ(SubtitleFiles(uid).size(), 2u);
    const auto enabled = m_model->GetItem(uid).GetEnabledSubtitleStreams();
    ASSERT_EQ(enabled.size(), 1u);
    EXPECT_EQ(ClientAPI::GetSourceFilePath(enabled.front()).ToQString(), other);
    EXPECT_EQ(helper.GetData(SelectedSubtitleStreamRole).toInt(), 1);

    // Another item still opens beside its own source.
    const std::string second = AddAndWait("subs2.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper secondHelper(second, *m_model, RowFixtures::Catalogue());
    answer.clear();
    ChooseAddSubtitle(secondHelper);
    EXPECT_EQ(asked.back().folder, QFileInfo(s_clips->Path("subs2.mkv").ToQString()).absolutePath());
}

TEST_F(AddSubtitlesTest, TheDialogBelongsToTheModalWindowTheUserIsIn)
{
    // The editor's subtitles page asks while the application-modal player window stands over the
    // main window; a dialog that belongs to the main window opens behind the player.
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    QWidget player;
    player.setWindowModality(Qt::ApplicationModal);
    player.show();
    ChooseAddSubtitle(helper);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parent, &player);
    player.close();
}

// The row data object's roles on items analysed by the real engine: the answers for valid and
// invalid records, the thumbnail, the output size, the setters' results, and failures that must
// not reach the caller.
#include "List/MediaFileDataHelper.h"
#include "List/MediaFileItemRole.h"
#include "engine/ItemQuality.h"
#include "RowFixtures.h"
#include "presets/IPreset.h"
#include "presets/PresetFilterKeys.h"
#include "proc/FilterClassIds.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>

using namespace Brenic;
using RowFixtures::CataloguePreset;

namespace {

using Statuses = ITranscoderDataItemInfo::Statuses;

// Compares what a MediaFileDataHelper answers with the engine model it is built on. The fixture
// tests add a clip, wait until it is analysed, build a helper from the uid, the model and the
// catalogue, and then read roles through GetData. After a change made in the model they call
// Update before reading again. Some answers also depend on earlier reads, because reading a stream
// list builds labels that other roles use. The two groups without the fixture call the static
// thumbnail and size calculations directly, so they need no engine.
class MediaFileDataHelperTest : public RowFixtures::ModelFixture {};

// Roles that every data object answers, valid record or not.
bool AnsweredWithoutRecord(int role)
{
    // The sweep over all roles skips these four, which the same test checks one by one. A role
    // that starts to answer without a record has to be added here and get a check of its own.
    return role == ItemUidRole || role == PreviewTypeRole || role == NoVideoStreamIndexRole ||
           role == NoAudioStreamIndexRole;
}

// The numbers and the buffer are stored as given, with no check that they agree. That lets the
// thumbnail test describe pictures that cannot exist, such as a negative height or more lines than
// the bytes can hold.
Core::Property PreviewFormat(long long width, long long height, long long lineSize, const std::string& bytes)
{
    Core::Property format("source_format");
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_WIDTH, width);
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT, height);
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_LINESIZE, lineSize);
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_DATA, bytes);
    return format;
}

// Filled through a non-const pointer and returned as const, the form in which MakeThumbnail
// receives it.
SP<const ClientAPI::MediaSourceInfo> Source(const Core::Property& format)
{
    SP<ClientAPI::MediaSourceInfo> source = MakeSP<ClientAPI::MediaSourceInfo>();
    source->GetSourceFormat() = format;
    return source;
}

} // namespace

TEST_F(MediaFileDataHelperTest, WithoutARecordOnlyTheUidPreviewTypeAndNoneIndexesAreAnswered)
{
    for (const std::string& uid : {std::string(), std::string("not-held")}) {
        MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
        // Update has to cope with a uid that has no item behind it, and the answers below must
        // still hold after it.
        helper.Update();
        EXPECT_EQ(helper.GetData(ItemUidRole).toString(), QString::fromStdString(uid));
        EXPECT_EQ(helper.GetData(PreviewTypeRole).value<MediaFileItemPreviewType>(), PreviewTypeNone);
        EXPECT_TRUE(helper.GetData(NoVideoStreamIndexRole).isValid());
        EXPECT_TRUE(helper.GetData(NoAudioStreamIndexRole).isValid());
        // Runs from 254, two below Qt::UserRole, to two past RejectChangesRole, so numbers just
        // outside the list of roles are covered together with the roles themselves.
        for (int role = Qt::UserRole - 2; role <= RejectChangesRole + 2; ++role) {
            if (!AnsweredWithoutRecord(role)) {
                EXPECT_FALSE(helper.GetData(role).isValid()) << "uid '" << uid << "' role " << role;
            }
        }
        EXPECT_FALSE(helper.SetData(OutputFileNameRole, QVariant()));
    }
}

TEST_F(MediaFileDataHelperTest, ConstructionRegistersTheValueTypeNames)
{
    // The registration must not depend on a record, so a helper without an item is enough here.
    MediaFileDataHelper helper("", *m_model, RowFixtures::Catalogue());
    // QMetaType::type looks a type up by the text of its name. Each spelling therefore needs its
    // own registration, and several entries lead to one type id: both spellings of the item
    // states, and the forms with "__" and with "::".
    const std::pair<const char*, int> names[] = {
        {"MediaFlieItemStates", qMetaTypeId<MediaFileItemStates>()},
        {"MediaFileItemStates", qMetaTypeId<MediaFileItemStates>()},
        {"boost__int64_t", QMetaType::LongLong},
        {"MediaFileItemPreviewType", qMetaTypeId<MediaFileItemPreviewType>()},
        {"ITranscoderDataItemInfo__Statuses", qMetaTypeId<Statuses>()},
        {"ITranscoderDataItemInfo::Statuses", qMetaTypeId<Statuses>()},
        {"ITranscoderDataItemInfo__TranscodingFeatures", qMetaTypeId<ITranscoderDataItemInfo::TranscodingFeatures>()},
        {"SizePair", qMetaTypeId<SizePair>()},
        {"std::string", qMetaTypeId<std::string>()},
        {"QVector<int>", qMetaTypeId<QVector<int>>()},
    };
    for (const auto& name : names)
        EXPECT_EQ(QMetaType::type(name.first), name.second) << name.first;
}

TEST_F(MediaFileDataHelperTest, RoleAnswersOfAnAnalysedItem)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    // The expected input format below is read through this pointer, so the test stops here if the
    // analysis left no metadata.
    ASSERT_TRUE(item.GetSourceMetadata());

    struct Case {
        int role;
        QVariant expected;
    };
    const Case cases[] = {
        {ItemUidRole, QString::fromStdString(uid)},
        {TitleRole, "clip"},
        {InputSizeRole, qlonglong(std::filesystem::file_size(s_clips->Path("clip.mp4").native()))},
        {ProgressRole, 0},
        {SelectionRole, true},
        {SelectableRole, true},
        {PresetNameRole, "MP4"},
        {InputFormatRole, QString::fromStdString(item.GetSourceMetadata()->GetFormatId())},
        {AutoConversionRole, false},
        {OutputSizeAdjustableRole, true},
        {HasVideoEffectsRole, false},
        {HasAudioEffectsRole, false},
        {LowVolumeRole, false},
        {OutputFileNameRole, QString::fromStdString(item.GetDestinationFilePath().filename().utf8string())},
        {SubtitleEncodingRole, ""},
        {LastUsedEffectRole, ""},
        {ErrorMessageRole, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helper.GetData(c.role), c.expected)
            << "role " << c.role << ": " << helper.GetData(c.role).toString().toStdString();

    // Values of custom types are unpacked before they are compared, so the result does not depend
    // on how QVariant compares types it does not know.
    EXPECT_EQ(helper.GetData(StatusRole).value<Statuses>(), ITranscoderDataItemInfo::STATUS_READY);
    EXPECT_EQ(helper.GetData(AccelerationRole).value<ITranscoderDataItemInfo::TranscodingFeatures>(),
              item.GetTranscodingFeatures());
    EXPECT_EQ(helper.GetData(ProcessingErrorRole).value<Proc::ProcessingError>().GetErrorCode(), Proc::TE_NO_ERROR);
    // Accepts 900000 to 1100000, which is one second give or take a tenth when counted in
    // microseconds.
    EXPECT_NEAR(double(helper.GetData(DurationRole).toLongLong()), 1e6, 1e5);
    EXPECT_EQ(helper.GetData(PreviewTypeRole).value<MediaFileItemPreviewType>(), PreviewTypeThumbnail);
    // The type is checked apart from the value, because toLongLong would also convert an int and
    // hide a changed type.
    EXPECT_EQ(helper.GetData(BitrateQualityRole).userType(), int(QMetaType::LongLong));
    // The expected level comes from the same function on the same model. This shows that the role
    // passes that level on, not that the level itself is right.
    EXPECT_EQ(helper.GetData(BitrateQualityRole).toLongLong(), GetItemQualityLevel(*m_model, uid));
    EXPECT_FALSE(helper.GetData(OutputFileNameRole).toString().contains('/'));

    // Answered by the list model, not here; and role numbers outside the list.
    for (int role : {int(ItemStateRole), int(SelectedCountRole), int(RejectChangesRole), int(Qt::UserRole), RejectChangesRole + 1})
        EXPECT_FALSE(helper.GetData(role).isValid()) << "role " << role;

    EXPECT_EQ(helper.GetContainerId(), "mp4");
}

TEST_F(MediaFileDataHelperTest, PreviewTypeOfAFileWithoutThumbnailFollowsItsExtension)
{
    const std::string uid = AddAndWait("tone.mp3", CataloguePreset("mp3_128"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    EXPECT_EQ(helper.GetData(PreviewTypeRole).value<MediaFileItemPreviewType>(), PreviewTypeAudio);
    // value<QImage>() gives a null image for an invalid variant as well as for a variant holding a
    // null image, so either answer passes.
    EXPECT_TRUE(helper.GetData(PreviewRole).value<QImage>().isNull());
}

TEST_F(MediaFileDataHelperTest, EffectFlagsFollowTheItemsEffects)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Refreshes the helper before reading, so each pair shows the model as the preceding calls
    // left it. The first value is the video flag, the second the audio flag.
    auto flags = [&] {
        helper.Update();
        return std::make_pair(helper.GetData(HasVideoEffectsRole).toBool(), helper.GetData(HasAudioEffectsRole).toBool());
    };
    EXPECT_EQ(flags(), std::make_pair(false, false));

    // Captions are set through their own call and not as a video effect, yet they have to count as
    // one.
    m_model->SetCaptionsSettingsForItem(uid, Core::Property("$$GUI_EFFECT_CAPTIONS$$"));
    EXPECT_EQ(flags(), std::make_pair(true, false));
    // An empty property takes the captions away again. Without this step the video flag would stay
    // true and the audio effect could not be seen alone.
    m_model->SetCaptionsSettingsForItem(uid, Core::Property());
    m_model->AddAudioEffectForItem(uid, Core::Property(Proc::IFilterAudioVolume::CLASS_ID));
    EXPECT_EQ(flags(), std::make_pair(false, true));
    m_model->RemoveAllAudioEffectsFromItem(uid);
    // The audio effect has been removed just before, so both flags can only come from the cut,
    // which applies to picture and sound.
    m_model->AddGlobalEffectForItem(uid, Core::Property(Proc::SettingsFilterCutController::CLASS_ID));
    EXPECT_EQ(flags(), std::make_pair(true, true));
    // Without enabled streams there is nothing to carry effects.
    m_model->DisableAllVideoStreamsForItem(uid);
    // The global cut is still set at this point. The flags turn false because of the disabled
    // streams, not because the effect has gone.
    m_model->DisableAllAudioStreamsForItem(uid);
    EXPECT_EQ(flags(), std::make_pair(false, false));
}

TEST_F(MediaFileDataHelperTest, LowVolumeUntilTheVolumeIsNormalised)
{
    const std::string quiet = AddAndWait("quiet.mp3", CataloguePreset("mp3_128"));
    MediaFileDataHelper helper(quiet, *m_model, RowFixtures::Catalogue());
    EXPECT_EQ(helper.GetData(LowVolumeRole), QVariant(true));

    // A volume effect alone does not clear the warning. With normalising off the item still counts
    // as quiet.
    Core::Property louder(Proc::IFilterAudioVolume::CLASS_ID);
    louder.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, false);
    m_model->AddAudioEffectForItem(quiet, louder);
    helper.Update();
    EXPECT_EQ(helper.GetData(LowVolumeRole), QVariant(true));

    Core::Property normalised(Proc::IFilterAudioVolume::CLASS_ID);
    normalised.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, true);
    // The earlier effect is removed first, so the item holds only the normalising one and the
    // change of the flag can be put down to it.
    m_model->RemoveAllAudioEffectsFromItem(quiet);
    m_model->AddAudioEffectForItem(quiet, normalised);
    helper.Update();
    EXPECT_EQ(helper.GetData(LowVolumeRole), QVariant(false));

    MediaFileDataHelper loud(AddAndWait("tone.mp3", CataloguePreset("mp3_128")), *m_model, RowFixtures::Catalogue());
    EXPECT_EQ(loud.GetData(LowVolumeRole), QVariant(false));
}

TEST_F(MediaFileDataHelperTest, PictureAndGifOutputsHaveNoAdjustableSize)
{
    // The source is the same clip that has an adjustable size with the mp4 preset, so the
    // different answer comes from the output format.
    for (const char* id : {"jpg_original", "gif_original", "png_720p"}) {
        const std::string uid = AddAndWait("clip.mp4", CataloguePreset(id));
        MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
        EXPECT_EQ(helper.GetData(OutputSizeAdjustableRole), QVariant(false)) << id;
    }
}

TEST_F(MediaFileDataHelperTest, TheJoinedOutputHasNoAdjustableSize)
{
    // Join mode needs at least two items, and the same file may be added twice. Each item alone
    // would have an adjustable size with this preset, so the answer below is due to joining.
    AddAndWait("clip.mp4", CataloguePreset("mp4"));
    AddAndWait("clip.mp4", CataloguePreset("mp4"));
    m_model->SetJoinModeEnabled(true);
    Settle();
    const std::string joined = m_model->GetJoinedItemUid();
    ASSERT_FALSE(joined.empty());
    MediaFileDataHelper helper(joined, *m_model, RowFixtures::Catalogue());
    EXPECT_EQ(helper.GetData(OutputSizeAdjustableRole), QVariant(false));
}

TEST_F(MediaFileDataHelperTest, ThumbnailOfARealClipIsBuiltOnceAndKept)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Kept as a reference because the buffer comparison below needs the address of the item's own
    // bytes. The item returned by GetItem is a temporary, so the reference relies on the metadata
    // being held elsewhere too.
    const Core::Property& format = m_model->GetItem(uid).GetSourceMetadata()->GetSourceFormat();
    const QImage picture = helper.GetData(PreviewRole).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), format[ClientAPI::MediaSourceInfo::PREVIEW_WIDTH].GetInt64());
    EXPECT_EQ(picture.height(), format[ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT].GetInt64());
    // constBits has to be used here, since bits() may detach the image and return the address of a
    // fresh copy.
    EXPECT_EQ(picture.constBits(),
              reinterpret_cast<const uchar*>(format[ClientAPI::MediaSourceInfo::PREVIEW_DATA].GetString().data()))
        << "the picture is the item's own bytes, not a copy";

    // A change that has nothing to do with the picture, followed by Update, gives the helper an
    // occasion to build the thumbnail again.
    m_model->SetSubtitlesEncodingForItem(uid, "UTF-8");
    Settle();
    helper.Update();
    // Two QImage objects share a cache key only while they refer to the same contents, so an equal
    // key means that the picture was kept.
    EXPECT_EQ(helper.GetData(PreviewRole).value<QImage>().cacheKey(), picture.cacheKey());
}

TEST(MediaFileDataHelperThumbnail, OnlyABufferHoldingTheWholePictureMakesAThumbnail)
{
    // 2 x 2 pixels, 12 bytes per line (4 padding bytes), red, green / blue, white.
    const std::string rgba("\xff\x00\x00\xff" "\x00\xff\x00\xff" "PADS"
                           "\x00\x00\xff\xff" "\xff\xff\xff\xff" "PADS", 24);
    // The buffer is exactly 2 lines of 12 bytes, and its length of 24 is passed explicitly because
    // the zero bytes would end a C string early. The source is a temporary that is released after
    // this statement, so the pixel reads below need an image that keeps its bytes alive.
    const QImage image = MediaFileDataHelper::MakeThumbnail(Source(PreviewFormat(2, 2, 12, rgba)));
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::green));
    // Shows that lines are stepped by the line size. The second line starts at byte 12; a step of
    // width times 4, which is 8, would read the padding "PADS" instead of blue.
    EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::blue));

    struct Case {
        const char* what;
        Core::Property format;
    };
    // Each record breaks a different rule. The 20 bytes of the short buffer do hold all four
    // pixels, but two full lines need 24. A row of 4 pixels takes 16 bytes and does not fit a line
    // of 8, although 2 x 8 bytes are there. In the huge case the row fits its line, but 2^42 x
    // 2^40 is 2^82, which wraps to 0 in 64 bits, so a plain product would pass the length check.
    const Case bad[] = {
        {"short buffer", PreviewFormat(2, 2, 12, rgba.substr(0, 20))},
        {"line shorter than a row", PreviewFormat(4, 2, 8, rgba)},
        {"no width", PreviewFormat(0, 2, 12, rgba)},
        {"negative height", PreviewFormat(2, -2, 12, rgba)},
        {"huge size", PreviewFormat(1LL << 40, 1LL << 40, 1LL << 42, rgba)},
        {"no data", Core::Property("source_format")},
    };
    for (const Case& c : bad)
        EXPECT_TRUE(MediaFileDataHelper::MakeThumbnail(Source(c.format)).isNull()) << c.what;
    EXPECT_TRUE(MediaFileDataHelper::MakeThumbnail(nullptr).isNull());
}

TEST(MediaFileDataHelperOutputSize, BitratesOverTheDurationInBytes)
{
    struct Case {
        std::pair<long long, long long> bitrates;
        int64_t durationUs;
        SizePair expected;
    };
    // The size is bitrate x microseconds / 8 / 1000000, worked out for each bitrate alone. For
    // 1000000 and 3000000 bit/s over 4 seconds that is 4000000 and 12000000 bits, or 500000 and
    // 1500000 bytes. A bitrate of -1 makes only its own half 0, while a duration of zero or below
    // makes both halves 0.
    const Case cases[] = {
        {{8000000, 8000000}, 10000000, {10000000, 10000000}},
        {{1000000, 3000000}, 4000000, {500000, 1500000}},
        {{8000000, 8000000}, 0, {0, 0}},                                       // unknown duration
        {{8000000, 8000000}, std::numeric_limits<int64_t>::min(), {0, 0}},    // FFmpeg's "no value"
        {{-1, 8000000}, 1000000, {0, 1000000}},
        {{0, 0}, 10000000, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaFileDataHelper::ComputeOutputSize(c.bitrates, c.durationUs), c.expected)
            << c.bitrates.first << " over " << c.durationUs;
}

TEST_F(MediaFileDataHelperTest, OutputSizeOfAConstantBitrateItem)
{
    // 128 kbit/s for about a second: about 16 000 bytes.
    const std::string uid = AddAndWait("tone.mp3", CataloguePreset("mp3_128"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    const SizePair size = helper.GetData(OutputSizeRole).value<SizePair>();
    // The two sizes belong to the two bitrates of the estimate, which are equal when the bitrate
    // is constant.
    EXPECT_EQ(size.first, size.second);
    // At 16000 bytes per second the limits of 15000 and 17500 allow a duration of about 0.94 to
    // 1.09 seconds.
    EXPECT_GT(size.first, 15000u);
    EXPECT_LT(size.first, 17500u);
}

TEST_F(MediaFileDataHelperTest, SetterResults)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // The three labels are two audio streams at positions 0 and 1 and the entry for no audio at
    // position 2. The selection set further down relies on these positions.
    ASSERT_EQ(helper.GetData(AudioStreamListRole).toStringList().size(), 3);

    EXPECT_FALSE(helper.SetData(OutputFileNameRole, QVariant()));
    // The name has letters outside ASCII and is compared as raw bytes in the model, so it must
    // arrive there encoded as UTF-8.
    EXPECT_TRUE(helper.SetData(OutputFileNameRole, QString::fromUtf8("renamed \xc3\xa9t\xc3\xa9")));
    EXPECT_EQ(m_model->GetItem(uid).GetOutputName(), "renamed \xc3\xa9t\xc3\xa9");

    EXPECT_FALSE(helper.SetData(SubtitleEncodingRole, QVariant()));
    EXPECT_TRUE(helper.SetData(SubtitleEncodingRole, "windows-1251"));
    EXPECT_EQ(m_model->GetItem(uid).GetSubtitleEncoding(), "windows-1251");

    EXPECT_FALSE(helper.SetData(LastUsedEffectRole, QVariant()));
    EXPECT_TRUE(helper.SetData(LastUsedEffectRole, "crop"));
    // Read back without Update, so the helper has to show its own change at once. The stream
    // selection below is read after an Update.
    EXPECT_EQ(helper.GetData(LastUsedEffectRole).toString(), "crop");

    // The audio setter always answers false, even when it changed the streams.
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant::fromValue(QVector<int>{0, 1})));
    // The return value says nothing about success here, so only the selection read back after the
    // refresh shows that the streams changed.
    helper.Update();
    EXPECT_EQ(helper.GetData(SelectedAudioStreamsRole).toList(), QVariantList({0, 1}));

    // Roles without a setter.
    EXPECT_FALSE(helper.SetData(TitleRole, "x"));
    EXPECT_FALSE(helper.SetData(ItemStateRole, 1));
    EXPECT_FALSE(helper.SetData(RejectChangesRole + 1, 1));
}

TEST_F(MediaFileDataHelperTest, RejectChangesFlushesTheLabelsAndAsksTheEngineToReport)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Reading the list builds the labels, so there is something for the flush to throw away. The
    // copy is compared with the rebuilt list at the end.
    const QStringList labels = helper.GetData(AudioStreamListRole).toStringList();
    ASSERT_EQ(labels.size(), 3);
    // Lets changes still under way from adding the item arrive first, or they would be counted as
    // answers to the two calls below.
    Settle();
    const int changes = m_changes.Changes(uid);

    // The value is ignored. An invalid variant and 42 are both accepted, although other setters
    // refuse an invalid variant.
    EXPECT_TRUE(helper.SetData(RejectChangesRole, QVariant()));
    EXPECT_TRUE(helper.SetData(RejectChangesRole, 42));
    Settle();
    // Each call brings its own report. The two are not merged, even though events are processed
    // only once after both.
    EXPECT_EQ(m_changes.Changes(uid), changes + 2);
    // The positions stay; the next read builds the labels again.
    EXPECT_EQ(helper.GetData(NoAudioStreamIndexRole).toInt(), 2);
    EXPECT_EQ(helper.GetData(AudioStreamListRole).toStringList(), labels);
}

TEST_F(MediaFileDataHelperTest, ARoleThatFailsAnswersInvalidInsteadOfThrowing)
{
    const std::string uid = AddAndWait("clip.mp4", RowFixtures::WithFrameSizeMode("mp4", "Twice the original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Besides checking the count, this read builds the labels. Without them the item would be
    // described as sound and the failing frame size would not be reached.
    ASSERT_EQ(helper.GetData(VideoStreamListRole).toStringList().size(), 2);

    // GetDataUnchecked lets the exception out, which proves that the role really fails here.
    // GetData, asked next for the same role, must turn that failure into an invalid answer.
    EXPECT_THROW(helper.GetDataUnchecked(OutputStreamInfoRole), std::logic_error);
    // Starts as a valid value, so the invalid result below can only come from the assignment.
    QVariant answer = QString("unchanged");
    EXPECT_NO_THROW(answer = helper.GetData(OutputStreamInfoRole));
    EXPECT_FALSE(answer.isValid());
    // The object keeps answering its other roles.
    EXPECT_EQ(helper.GetData(TitleRole).toString(), "clip");
    EXPECT_NO_THROW(helper.GetData(OutputStreamInfoRole));
}

TEST_F(MediaFileDataHelperTest, OutputDescriptionOfARealItem)
{
    const std::string uid = AddAndWait("clip.mp4", RowFixtures::WithFrameSizeMode("mp4", Conf::PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Labels not built yet: described as sound, and the preset's first stream has no resample node.
    EXPECT_FALSE(helper.GetData(OutputStreamInfoRole).isValid());
    ASSERT_EQ(helper.GetData(VideoStreamListRole).toStringList().size(), 2);
    // The helper is the same and no Update took place in between. Only the read of the video list
    // turned the invalid answer into a frame size.
    EXPECT_EQ(helper.GetData(OutputStreamInfoRole).toString(), "160x120");
}

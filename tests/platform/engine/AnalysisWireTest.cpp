// What travels between the application and its analysis helpers: a result comes back whole (every
// value type, bytes that are not text, the thumbnail), and a reply that is cut short or lies about
// its sizes is refused or cut down instead of read past its end.
#include "engine/AnalysisWire.h"
#include "media/MediaSourceInfo.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"

#include <gtest/gtest.h>

using namespace Brenic;
using Core::Property;

namespace {

const ioPath kPath(std::string("/media/clip \xff.mkv"));

Media::ProbeResult SampleResult()
{
    auto info = MakeSP<ClientAPI::MediaSourceInfo>(kPath);
    info->SetFormat("matroska,webm", "Matroska / WebM");
    info->SetFileDuration(2500000);
    info->SetBitrate(1234567);
    info->SetFileSize(9876543210ull);
    Property video("stream");
    video.SetChildT("codec_id", "h264");
    video.SetChildT("width", 640);
    video.SetChildT("fps", Core::Ratio{30000, 1001});
    video.SetChildT("main_stream", true);
    video.SetChildT("gamma", 2.2);
    Property meta("metadata");
    meta.SetChildT("title", std::string("not text: \xff\xfe\0\n end", 17));
    video.SetChild(meta);
    info->AddStream(MakeSP<ClientAPI::StreamInfoVideo>(kPath, 0, 2500000, video));
    Property audio("stream");
    audio.SetChildT("codec_id", "aac");
    audio.SetChildT("channels", 6);
    info->AddStream(MakeSP<ClientAPI::StreamInfoAudio>(kPath, 1, 2400000, audio));
    info->AddStream(MakeSP<ClientAPI::StreamInfoSubtt>(kPath, 2, 0, Property("stream"), true));
    info->SetPreview(std::string("\x01\x02\x03\x00\x05\x06\x07\x08\x00\x00\x00\x00\xff\xff\xff\xff", 16), 2, 2, 8);
    info->GetSourceFormat().SetChildT(ClientAPI::MediaSourceInfo::LOW_VOLUME, true);
    Media::ProbeResult result;
    result.outcome = Media::ProbeOutcome::OK;
    result.info = info;
    return result;
}

// Through the wire as the helper sends it and the application reads it.
Media::ProbeResult Travel(const Property& reply)
{
    const std::string frame = AnalysisWire::Frame(reply);
    EXPECT_EQ(AnalysisWire::FrameSize(frame), (long long)frame.size());
    Property read;
    EXPECT_TRUE(AnalysisWire::Decode(frame.substr(4), read));
    return AnalysisWire::ReadMediaReply(read, kPath);
}

} // namespace

TEST(AnalysisWireTest, AResultComesBackWhole)
{
    const Media::ProbeResult sent = SampleResult();
    const Media::ProbeResult got = Travel(AnalysisWire::MakeMediaReply(sent));
    ASSERT_EQ(got.outcome, Media::ProbeOutcome::OK);
    ASSERT_TRUE(got.info);
    const auto& a = *sent.info;
    const auto& b = *got.info;
    EXPECT_EQ(b.GetSourcePath(), kPath);
    EXPECT_EQ(b.GetFormatId(), a.GetFormatId());
    EXPECT_EQ(b.GetFormatName(), a.GetFormatName());
    EXPECT_EQ(b.GetFileDuration(), a.GetFileDuration());
    EXPECT_EQ(b.GetBitrate(), a.GetBitrate());
    EXPECT_EQ(b.GetFileSize(), a.GetFileSize());
    EXPECT_EQ(b.GetSourceFormat(), a.GetSourceFormat());
    ASSERT_EQ(b.GetStreamCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& x = *a.GetStreamInfo(i);
        const auto& y = *b.GetStreamInfo(i);
        EXPECT_EQ(y.GetMediaType(), x.GetMediaType());
        EXPECT_EQ(y.GetIndex(), x.GetIndex());
        EXPECT_EQ(y.GetDuration(), x.GetDuration());
        EXPECT_EQ(y.GetSourcePath(), kPath);
        EXPECT_EQ(y.GetCodecInfo(), x.GetCodecInfo());
    }
    EXPECT_TRUE(dynamic_cast<const ClientAPI::StreamInfoSubtt&>(*b.GetStreamInfo(2)).IsExternal());

    Media::ProbeResult failed;
    failed.reason = "No such file";
    const Media::ProbeResult back = Travel(AnalysisWire::MakeMediaReply(failed));
    EXPECT_EQ(back.outcome, Media::ProbeOutcome::CANNOT_OPEN);
    EXPECT_EQ(back.reason, "No such file");
    EXPECT_FALSE(back.info);
}

TEST(AnalysisWireTest, ACutOrOversizedReplyIsRefused)
{
    const std::string bytes = AnalysisWire::Encode(AnalysisWire::MakeMediaReply(SampleResult()));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Property p("untouched");
        ASSERT_FALSE(AnalysisWire::Decode(bytes.substr(0, cut), p)) << cut;
        ASSERT_EQ(p.GetName(), "untouched");
    }
    Property p;
    EXPECT_FALSE(AnalysisWire::Decode(bytes + "x", p));
    // A frame is incomplete until all its bytes are there; a length over the limit is refused.
    const std::string frame = AnalysisWire::Frame(Property("x"));
    EXPECT_EQ(AnalysisWire::FrameSize(frame.substr(0, frame.size() - 1)), 0);
    EXPECT_EQ(AnalysisWire::FrameSize(std::string("\xff\xff\xff\x7f", 4)), -1);
}

TEST(AnalysisWireTest, AReplyThatLiesIsCutDown)
{
    // A thumbnail larger than its bytes.
    Property reply = AnalysisWire::MakeMediaReply(SampleResult());
    Property& format = reply["info"]["format"].GetChild(0);
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT, 100000LL);
    const Media::ProbeResult got = Travel(reply);
    ASSERT_TRUE(got.info);
    EXPECT_FALSE(got.info->GetSourceFormat().ChildExists(ClientAPI::MediaSourceInfo::PREVIEW_DATA));
    EXPECT_TRUE(got.info->GetSourceFormat().ChildExists(ClientAPI::MediaSourceInfo::LOW_VOLUME));

    // An outcome that does not exist, and a success without its facts.
    Property strange = AnalysisWire::MakeMediaReply(SampleResult());
    strange.SetChildT("outcome", 99);
    EXPECT_EQ(Travel(strange).outcome, Media::ProbeOutcome::CANNOT_OPEN);
    Property bare = AnalysisWire::MakeMediaReply(SampleResult());
    bare.RemoveChild("info");
    EXPECT_EQ(Travel(bare).outcome, Media::ProbeOutcome::CANNOT_OPEN);

    // Nesting deeper than any reply needs.
    Property deep("d");
    for (int i = 0; i < 100; ++i) {
        Property outer("d");
        outer.Add(deep);
        deep = outer;
    }
    Property p;
    EXPECT_FALSE(AnalysisWire::Decode(AnalysisWire::Encode(deep), p));
}

// What travels between the application and its analysis helpers: a result comes back whole (every
// value type, bytes that are not text, the thumbnail), and a reply that is cut short or lies about
// its sizes is refused or cut down instead of read past its end.
#include "engine/AnalysisWire.h"
#include "media/MediaSourceInfo.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;
using Core::Property;

namespace {

// The byte 0xff cannot occur in valid UTF-8, so the path checks also show that a file name which
// is not text survives unchanged.
const ioPath kPath(std::string("/media/clip \xff.mkv"));

// Holds one stream of each kind and values of several types, so that one round trip exercises them
// together. Each call builds new objects, which lets a test alter its copy, as the thumbnail test
// does with SetPreview.
Media::ProbeResult SampleResult()
{
    auto info = MakeSP<ClientAPI::MediaSourceInfo>(kPath);
    info->SetFormat("matroska,webm", "Matroska / WebM");
    info->SetFileDuration(2500000);
    info->SetBitrate(1234567);
    // Larger than 4294967295, so a size squeezed into 32 bits on the way would come back
    // different.
    info->SetFileSize(9876543210ull);
    Property video("stream");
    video.SetChildT("codec_id", "h264");
    video.SetChildT("width", 640);
    video.SetChildT("fps", Core::Ratio{30000, 1001});
    video.SetChildT("main_stream", true);
    video.SetChildT("gamma", 2.2);
    Property meta("metadata");
    // The explicit length carries the string past its zero byte; built from the literal alone it
    // would end after 12 bytes, and the test would no longer cover embedded zeros.
    meta.SetChildT("title", std::string("not text: \xff\xfe\0\n end", 17));
    video.SetChild(meta);
    info->AddStream(MakeSP<ClientAPI::StreamInfoVideo>(kPath, 0, 2500000, video));
    Property audio("stream");
    audio.SetChildT("codec_id", "aac");
    audio.SetChildT("channels", 6);
    info->AddStream(MakeSP<ClientAPI::StreamInfoAudio>(kPath, 1, 2400000, audio));
    // The bare end of the range: no duration, no codec facts, only the external flag, which must
    // still arrive as true.
    info->AddStream(MakeSP<ClientAPI::StreamInfoSubtt>(kPath, 2, 0, Property("stream"), true));
    // Two rows of 8 bytes, each row being 2 pixels of 4 bytes, make the 16 bytes given. Height
    // times row size must not exceed the data, or the reader drops the thumbnail.
    info->SetPreview(std::string("\x01\x02\x03\x00\x05\x06\x07\x08\x00\x00\x00\x00\xff\xff\xff\xff", 16), 2, 2, 8);
    // This flag sits beside the thumbnail in the source format, so a test can see that dropping a
    // bad thumbnail leaves its neighbours alone.
    info->GetSourceFormat().SetChildT(ClientAPI::MediaSourceInfo::LOW_VOLUME, true);
    Media::ProbeResult result;
    result.outcome = Media::ProbeOutcome::OK;
    result.info = info;
    return result;
}

// Through the wire as the helper sends it and the application reads it.
Media::ProbeResult Travel(const Property& reply)
{
    // The frame is a 4-byte length followed by the encoded reply. FrameSize counts both, while
    // Decode wants only what follows the length, hence the substr(4) below.
    const std::string frame = AnalysisWire::Frame(reply);
    EXPECT_EQ(AnalysisWire::FrameSize(frame), (long long)frame.size());
    Property read;
    EXPECT_TRUE(AnalysisWire::Decode(frame.substr(4), read));
    // The path is supplied by the reading side, which already knows what file it asked about. A
    // failed EXPECT above does not stop the function, so this line runs even on a reply that did
    // not decode.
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
    // The thumbnail and the low-volume flag are both kept in the source format, so this one
    // comparison covers them too.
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
        // Compares the whole tree of codec facts: the ratio, the floating-point value and the
        // nested title with its zero byte must all match, in type as well as content.
        EXPECT_EQ(y.GetCodecInfo(), x.GetCodecInfo());
    }
    // The cast is to a reference, so a stream rebuilt as another class throws std::bad_cast and
    // fails the test instead of yielding a null pointer.
    EXPECT_TRUE(dynamic_cast<const ClientAPI::StreamInfoSubtt&>(*b.GetStreamInfo(2)).IsExternal());

    // Only the reason is set; the outcome keeps its default, which has to arrive as CANNOT_OPEN
    // with no info attached.
    Media::ProbeResult failed;
    failed.reason = "No such file";
    const Media::ProbeResult back = Travel(AnalysisWire::MakeMediaReply(failed));
    EXPECT_EQ(back.outcome, Media::ProbeOutcome::CANNOT_OPEN);
    EXPECT_EQ(back.reason, "No such file");
    EXPECT_FALSE(back.info);
}

TEST(AnalysisWireTest, ACutOrOversizedReplyIsRefused)
{
    // Encode gives the reply without the length in front. Cutting it at every position from 0
    // bytes to one short of the end puts a cut inside every field, sizes included.
    const std::string bytes = AnalysisWire::Encode(AnalysisWire::MakeMediaReply(SampleResult()));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // The name acts as a marker: Decode must leave its output as it was when it refuses, so a
        // caller never sees a half-read reply.
        Property p("untouched");
        ASSERT_FALSE(AnalysisWire::Decode(bytes.substr(0, cut), p)) << cut;
        ASSERT_EQ(p.GetName(), "untouched");
    }
    Property p;
    // One surplus byte is enough for refusal: the reply has to use up its bytes exactly.
    EXPECT_FALSE(AnalysisWire::Decode(bytes + "x", p));
    // A frame is incomplete until all its bytes are there; a length over the limit is refused.
    const std::string frame = AnalysisWire::Frame(Property("x"));
    // Zero means "wait for more bytes", as opposed to -1, which means the frame can never be
    // accepted.
    EXPECT_EQ(AnalysisWire::FrameSize(frame.substr(0, frame.size() - 1)), 0);
    // The length is stored low byte first, so these bytes read as 0x7fffffff, the largest positive
    // 32-bit number.
    EXPECT_EQ(AnalysisWire::FrameSize(std::string("\xff\xff\xff\x7f", 4)), -1);
}

// A helper that a decoder fault has taken over may send anything: a reply far beyond what an
// answer can need, in bytes or in values, is refused instead of taking the application's memory.
TEST(AnalysisWireTest, AReplyFarBeyondWhatAnAnswerNeedsIsRefused)
{
    // A length of 5 MiB is refused before its bytes arrive.
    std::string header;
    // Writes the length low byte first: 5 MiB is 0x00500000, which gives the bytes 00 00 50 00.
    for (int i = 0; i < 4; ++i)
        header += char(((5u << 20) >> (8 * i)) & 0xFF);
    // Only the header exists here, so an answer of 0 would have the reader go on collecting 5 MiB;
    // -1 ends it at once.
    EXPECT_EQ(AnalysisWire::FrameSize(header), -1);

    // A hundred thousand tiny values (a megabyte) are refused.
    Property flood("media");
    for (int i = 0; i < 100000; ++i)
        flood.Add(Property(""));
    const std::string bytes = AnalysisWire::Encode(flood);
    // Keeps the flood small in bytes, so that the refusal below is about the number of values and
    // not about sheer size.
    ASSERT_LT(bytes.size(), size_t(2u << 20));
    Property p("untouched");
    EXPECT_FALSE(AnalysisWire::Decode(bytes, p));
    EXPECT_EQ(p.GetName(), "untouched");
    // The check before sending has to agree with Decode, otherwise a reply could pass here and be
    // refused at the other end.
    EXPECT_FALSE(AnalysisWire::FitsInFrame(flood));

    // A true answer with a thumbnail of the largest size the list shows passes.
    Media::ProbeResult sent = SampleResult();
    // 146 pixels of 4 bytes make rows of 584 bytes, and 105 rows make 61320 bytes. If the limits
    // are tightened, an answer of this size must still pass.
    sent.info->SetPreview(std::string(size_t(146 * 4 * 105), '\x7f'), 146, 105, 146 * 4);
    const Property reply = AnalysisWire::MakeMediaReply(sent);
    EXPECT_TRUE(AnalysisWire::FitsInFrame(reply));
    const Media::ProbeResult got = Travel(reply);
    ASSERT_TRUE(got.info);
    // The info alone would not prove enough, since a rejected thumbnail is dropped without failing
    // the reply.
    EXPECT_TRUE(got.info->GetSourceFormat().ChildExists(ClientAPI::MediaSourceInfo::PREVIEW_DATA));
}

TEST(AnalysisWireTest, AReplyThatLiesIsCutDown)
{
    // A thumbnail larger than its bytes.
    Property reply = AnalysisWire::MakeMediaReply(SampleResult());
    // A reference, so the change below lands in the reply itself; a copy would leave the reply
    // truthful.
    Property& format = reply["info"]["format"].GetChild(0);
    // At 8 bytes a row this height claims 800000 bytes, while the thumbnail holds 16.
    format.SetChildT(ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT, 100000LL);
    const Media::ProbeResult got = Travel(reply);
    ASSERT_TRUE(got.info);
    EXPECT_FALSE(got.info->GetSourceFormat().ChildExists(ClientAPI::MediaSourceInfo::PREVIEW_DATA));
    EXPECT_TRUE(got.info->GetSourceFormat().ChildExists(ClientAPI::MediaSourceInfo::LOW_VOLUME));

    // An outcome that does not exist, and a success without its facts.
    Property strange = AnalysisWire::MakeMediaReply(SampleResult());
    // The number has to be checked before it becomes an outcome; anything unknown counts as a file
    // that cannot be opened.
    strange.SetChildT("outcome", 99);
    EXPECT_EQ(Travel(strange).outcome, Media::ProbeOutcome::CANNOT_OPEN);
    Property bare = AnalysisWire::MakeMediaReply(SampleResult());
    // The outcome still says OK. Passing that on would hand callers a success whose info is null.
    bare.RemoveChild("info");
    EXPECT_EQ(Travel(bare).outcome, Media::ProbeOutcome::CANNOT_OPEN);

    // Nesting deeper than any reply needs.
    Property deep("d");
    // Each pass wraps the tree in one more node, ending 101 levels deep with only 101 values, so
    // neither size nor count can be the reason for refusal.
    for (int i = 0; i < 100; ++i) {
        Property outer("d");
        outer.Add(deep);
        deep = outer;
    }
    Property p;
    EXPECT_FALSE(AnalysisWire::Decode(AnalysisWire::Encode(deep), p));
}

namespace {

const ioPath kVideoTs(std::string("/media/disc \xff/VIDEO_TS"));

// Two titles, the second being the main one. The first leaves out stream ids and codecs, so the
// reader has to fill them in; the second gives them all.
Media::DvdInfo SampleDvd()
{
    Media::DvdInfo dvd;
    dvd.videoTsFolder = kVideoTs;
    Media::DvdTitle extra;
    extra.number = 1;
    extra.titleSet = 1;
    extra.durationUs = 60000000;
    extra.audioLanguages = {"en"};
    Media::DvdTitle film;
    film.number = 2;
    film.titleSet = 2;
    // 90 minutes in microseconds, which does not fit in 32 bits.
    film.durationUs = 5400000000LL;
    // The empty entry is a stream without a stated language. It must keep its place, because ids,
    // codecs and channels are matched to languages by position.
    film.audioLanguages = {"en", "", "fr"};
    film.subtitleLanguages = {"de", "en"};
    // An AC-3, an MPEG and a DTS track; the second subtitle stream not carried by the title.
    film.audioIds = {0x80, 0x1C1, 0x8A};
    film.audioCodecs = {"ac3", "mp2", "dts"};
    film.audioChannels = {6, 2, 6};
    film.subtitleIds = {0x20, -1};
    dvd.titles = {extra, film};
    // An index into titles counted from 0, not the title's own number: 1 selects the title
    // numbered 2.
    dvd.mainTitle = 1;
    // The names must carry the main title's set, 02, and count up from 1 without a gap; the reader
    // refuses other names.
    for (const char* name : {"VTS_02_1.VOB", "VTS_02_2.VOB"})
        dvd.vobFiles.emplace_back(kVideoTs.native() / name);
    return dvd;
}

// Through the wire as the helper sends it; false with the error when the application refuses it.
bool TravelDvd(const Property& reply, Media::DvdInfo& dvd, Media::ProbeResult& mainTitle, std::string& error)
{
    const std::string frame = AnalysisWire::Frame(reply);
    Property read;
    EXPECT_TRUE(AnalysisWire::Decode(frame.substr(4), read));
    // The expected folder comes from the asking side, and the reader compares the reply with it.
    return AnalysisWire::ReadDvdReply(read, kVideoTs, dvd, mainTitle, error);
}

} // namespace

TEST(AnalysisWireTest, ADvdsTablesComeBackWhole)
{
    const Media::DvdInfo sent = SampleDvd();
    Media::DvdInfo dvd;
    Media::ProbeResult mainTitle;
    std::string error;
    ASSERT_TRUE(TravelDvd(AnalysisWire::MakeDvdReply(&sent, "", SampleResult()), dvd, mainTitle, error)) << error;
    EXPECT_EQ(dvd.videoTsFolder, kVideoTs);
    ASSERT_EQ(dvd.titles.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dvd.titles[i].number, sent.titles[i].number);
        EXPECT_EQ(dvd.titles[i].titleSet, sent.titles[i].titleSet);
        EXPECT_EQ(dvd.titles[i].durationUs, sent.titles[i].durationUs);
        EXPECT_EQ(dvd.titles[i].audioLanguages, sent.titles[i].audioLanguages);
        EXPECT_EQ(dvd.titles[i].subtitleLanguages, sent.titles[i].subtitleLanguages);
    }
    EXPECT_EQ(dvd.titles[1].audioIds, sent.titles[1].audioIds);
    EXPECT_EQ(dvd.titles[1].audioCodecs, sent.titles[1].audioCodecs);
    EXPECT_EQ(dvd.titles[1].audioChannels, sent.titles[1].audioChannels);
    EXPECT_EQ(dvd.titles[1].subtitleIds, sent.titles[1].subtitleIds);
    // A title whose reader gave no ids (as a helper built before them sends none): its streams
    // are numbered in order, the sound taken for AC-3.
    EXPECT_EQ(dvd.titles[0].audioIds, std::vector<int>{0x80});
    EXPECT_EQ(dvd.titles[0].audioCodecs, std::vector<std::string>{"ac3"});
    Property older = AnalysisWire::MakeDvdReply(&sent, "", SampleResult());
    // Strips the film's ids, so its three sound streams become 0x80, 0x81 and 0x82 and its two
    // subtitles 0x20 and 0x21, in place of the values set in the sample.
    for (const char* key : {"audioIds", "audioCodecs", "audioChannels", "subtitleIds"})
        older["titles"].GetChild(1).RemoveChild(key);
    ASSERT_TRUE(TravelDvd(older, dvd, mainTitle, error)) << error;
    EXPECT_EQ(dvd.titles[1].audioIds, (std::vector<int>{0x80, 0x81, 0x82}));
    EXPECT_EQ(dvd.titles[1].subtitleIds, (std::vector<int>{0x20, 0x21}));
    EXPECT_EQ(dvd.mainTitle, 1u);
    EXPECT_EQ(dvd.vobFiles, sent.vobFiles);
    // The main title's analysis belongs to its first VOB file.
    ASSERT_EQ(mainTitle.outcome, Media::ProbeOutcome::OK);
    ASSERT_TRUE(mainTitle.info);
    // The sample analysis was built with kPath, so this path can only have been assigned while
    // reading the reply.
    EXPECT_EQ(mainTitle.info->GetSourcePath(), sent.vobFiles.front());
    EXPECT_EQ(mainTitle.info->GetStreamCount(), 3u);

    // A DVD that could not be read comes back as its reason.
    EXPECT_FALSE(TravelDvd(AnalysisWire::MakeDvdReply(nullptr, "The DVD has no readable title table",
                                                      Media::ProbeResult()),
                           dvd, mainTitle, error));
    EXPECT_EQ(error, "The DVD has no readable title table");
}

TEST(AnalysisWireTest, ADvdReplyThatDoesNotHoldUpIsRefused)
{
    // Each change makes the reply one the DVD reader cannot have given for this folder.
    const std::string longText(3, 'x');
    // Each entry names a lie and the change that makes it. The change is applied to a fresh,
    // otherwise truthful reply, so entries do not affect one another.
    const std::vector<std::pair<const char*, std::function<void(Property&)>>> lies = {
        {"another folder", [](Property& p) { p.SetChildT("folder", std::string("/etc")); }},
        {"no titles", [](Property& p) { p["titles"].ClearChildren(); }},
        {"too many titles",
         [](Property& p) {
             const Property title = p["titles"].GetChild(0);
             // Together with the two titles already there this makes 102, past the 99 a DVD can
             // hold.
             for (int i = 0; i < 100; ++i)
                 p["titles"].Add(title);
         }},
        {"title number 0", [](Property& p) { p["titles"].GetChild(0).SetChildT("number", 0); }},
        {"title set 100", [](Property& p) { p["titles"].GetChild(1).SetChildT("set", 100); }},
        {"negative length", [](Property& p) { p["titles"].GetChild(0).SetChildT("duration", -1LL); }},
        {"length of years", [](Property& p) { p["titles"].GetChild(0).SetChildT("duration", 1LL << 50); }},
        {"length as text", [](Property& p) { p["titles"].GetChild(0).SetChildT("duration", std::string("1")); }},
        {"nine sound streams",
         [](Property& p) {
             // The film has three sound streams; six more make nine, one above the eight a DVD
             // title allows.
             for (int i = 0; i < 6; ++i)
                 p["titles"].GetChild(1)["audio"].Add(Property("", std::string("en")));
         }},
        {"a language of three letters",
         [=](Property& p) { p["titles"].GetChild(1)["subtitles"].Add(Property("", longText)); }},
        {"a language that is not letters",
         [](Property& p) { p["titles"].GetChild(1)["subtitles"].Add(Property("", std::string("\n/"))); }},
        {"a number for a language", [](Property& p) { p["titles"].GetChild(1)["audio"].Add(Property("", 7)); }},
        {"no sound list", [](Property& p) { p["titles"].GetChild(1).RemoveChild("audio"); }},
        {"ids of fewer sound streams", [](Property& p) { p["titles"].GetChild(1)["audioIds"].RemoveChildAt(0); }},
        {"a sound id that is no DVD's",
         [](Property& p) { p["titles"].GetChild(1)["audioIds"].GetChild(0) = 0x1E0; }},
        {"a subtitle id past the subpictures",
         [](Property& p) { p["titles"].GetChild(1)["subtitleIds"].GetChild(0) = 0x40; }},
        {"a codec name that is no name",
         [](Property& p) { p["titles"].GetChild(1)["audioCodecs"].GetChild(0) = std::string("../x"); }},
        {"nine channels", [](Property& p) { p["titles"].GetChild(1)["audioChannels"].GetChild(0) = 9; }},
        {"main title past the end", [](Property& p) { p.SetChildT("main", 2); }},
        {"a shorter main title",
         [](Property& p) {
             // The VOB names are changed to title set 1 as well, so they agree with the new main
             // title. What remains wrong is the length: 60 seconds against the other title's 5400.
             p.SetChildT("main", 0);
             p["vobs"].GetChild(0) = (kVideoTs.native() / "VTS_01_1.VOB").string();
             p["vobs"].GetChild(1) = (kVideoTs.native() / "VTS_01_2.VOB").string();
         }},
        {"negative main title", [](Property& p) { p.SetChildT("main", -1); }},
        {"no VOB files", [](Property& p) { p["vobs"].ClearChildren(); }},
        {"ten VOB files",
         [](Property& p) {
             // Eight more on top of two make ten, while a title set has at most nine VOB files of
             // this kind.
             for (int i = 0; i < 8; ++i)
                 p["vobs"].Add(p["vobs"].GetChild(0));
         }},
        {"another title set's VOB",
         [](Property& p) { p["vobs"].GetChild(0) = (kVideoTs.native() / "VTS_01_1.VOB").string(); }},
        {"a VOB out of order",
         [](Property& p) { p["vobs"].GetChild(1) = (kVideoTs.native() / "VTS_02_3.VOB").string(); }},
        {"a file outside the folder",
         [](Property& p) { p["vobs"].GetChild(1) = (kVideoTs.native() / "../../VTS_02_2.VOB").string(); }},
        {"no analysis of the title", [](Property& p) { p.RemoveChild("media"); }},
    };
    const Media::DvdInfo sent = SampleDvd();
    for (const auto& [what, change] : lies) {
        SCOPED_TRACE(what);
        Property reply = AnalysisWire::MakeDvdReply(&sent, "", SampleResult());
        change(reply);
        Media::DvdInfo dvd;
        // A value no reply here carries, so any write to the result before the refusal shows up in
        // the check below.
        dvd.mainTitle = 7;
        Media::ProbeResult mainTitle;
        std::string error;
        EXPECT_FALSE(TravelDvd(reply, dvd, mainTitle, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(dvd.titles.empty());
        EXPECT_EQ(dvd.mainTitle, 7u) << "nothing of a refused reply is kept";
        EXPECT_FALSE(mainTitle.info);
    }
}

// A DVD whose streams do not all begin with the title: German picture subtitles first shown after
// 20 s and a French sound track that starts 14 s in, both in the second of the title's two VOB
// files. The row offers every stream the disc's tables list, with its language, before any
// conversion; the conversion takes the chosen ones where they first appear; the lossless mode
// copies the title's packets as they are.
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "engine/FeaturesItemCopy.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "media/ConversionInputOpen.h"
#include "media/ConversionJoinCopy.h"
#include "media/ConversionRemuxDecision.h"
#include "media/SafeInput.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoEx.h"
#include "presets/Preset.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// The subtitle cues (seconds of the title) and when the second sound track starts.
const double kCues[][2] = {{21.0, 22.5}, {23.0, 23.8}};
// The second sound input is shifted by this much and shortened to kTitleSeconds - kLateSoundStart
// = 10 s, so it ends with the title. It must fall in the second VOB file, as the first test
// requires that the opening of the first file does not meet it.
const double kLateSoundStart = 14.0;
const double kTitleSeconds = 24.0;

// Runs a DVD authoring tool and waits for it, with files in place of its standard streams where
// named. True needs all three: finished within 540000 ms (nine minutes), no crash, and exit code
// 0. A program that cannot be started also gives false.
bool RunAuthoring(const std::string& program, const QStringList& args, const std::string& in = {},
                  const std::string& out = {})
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The authoring tools take the television standard from this variable, so the result does not
    // depend on the machine's own settings. The rest of the environment is passed on so that the
    // tools are still found.
    env.insert("VIDEO_FORMAT", "PAL");
    tool.setProcessEnvironment(env);
    // An empty name leaves that stream alone. spumux needs both, since it reads the program stream
    // from its input and writes the one with subtitles to its output; dvdauthor needs neither.
    if (!in.empty())
        tool.setStandardInputFile(QString::fromStdString(in));
    if (!out.empty())
        tool.setStandardOutputFile(QString::fromStdString(out));
    tool.start(QString::fromStdString(program), args);
    return tool.waitForFinished(540000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// MakeClips authors the two discs the tests read, and SetUp gives each test an output folder of
// its own, so no test sees another's conversions. A failure of one authoring step returns false at
// once, because each later step reads the file of the one before.
class DvdStreams : public Test::ClipSuite<DvdStreams> {
public:
    // disc/VIDEO_TS: one title of 24 s, English sound from the start, French sound from 14 s,
    // German subtitles from 21 s, its VOB file split into two at a sector boundary in the middle.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        EnsureCoreApplication();
        char late[256];
        // -itsoffset shifts just the input that follows it, here the 880 Hz tone, which then runs
        // from 14 s to 24 s. The 440 Hz tone has no offset and covers the whole title.
        std::snprintf(late, sizeof(late),
                      "-f lavfi -i testsrc2=size=720x576:rate=25:duration=%g "
                      "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=%g "
                      "-itsoffset %g -f lavfi -i sine=frequency=880:sample_rate=48000:duration=%g ",
                      kTitleSeconds, kTitleSeconds, kLateSoundStart, kTitleSeconds - kLateSoundStart);
        // The order of the maps fixes the stream ids the tests rely on: the first AC-3 track of a
        // DVD program stream is 0x80 and the second 0x81. Swapping the sound maps would make the
        // late track 0x80.
        if (!TestClips::Ffmpeg(std::string(late) + "-map 0:v -map 1:a -map 2:a -target pal-dvd -b:v 1500k -b:a 192k -ac 2 " +
                               dir.Quoted("title.mpg")))
            return false;
        std::string xml = "<subpictures><stream>";
        for (int k = 0; k < 2; ++k) {
            const std::string png = "box" + std::to_string(k) + ".png";
            // Each cue has its own picture, a white box on a transparent ground: x is 80 for the
            // first and 240 for the second.
            if (!TestClips::Ffmpeg("-f lavfi -i \"color=c=black@0.0:size=720x576,format=rgba,drawbox=x=" +
                                   std::to_string(80 + 160 * k) + ":y=440:w=240:h=60:color=white:t=fill\" -frames:v 1 " +
                                   dir.Quoted(png)))
                return false;
            char spu[200];
            // The seconds are padded to two digits and two decimals, 21.0 giving 00:00:21.00. As
            // the minutes are fixed at 00, every cue must lie below 60 s.
            std::snprintf(spu, sizeof(spu), "<spu start=\"00:00:%05.2f\" end=\"00:00:%05.2f\" image=\"%s\"/>",
                          kCues[k][0], kCues[k][1], dir.File(png).c_str());
            xml += spu;
        }
        dir.WriteText("subs.xml", xml + "</stream></subpictures>\n");
        // The subtitles are woven into the program stream before dvdauthor runs, since dvdauthor
        // takes finished streams and only adds the tables and navigation.
        if (!RunAuthoring("spumux", {"-m", "dvd", QString::fromStdString(dir.File("subs.xml"))}, dir.File("title.mpg"),
                          dir.File("subtitled.mpg")))
            return false;
        // The language tags stand in track order, so the first belongs to the 440 Hz tone and the
        // second to the late one. The languages are written in the disc's tables and not in the
        // program stream itself, so a reader of the VOB files alone cannot know them.
        dir.WriteText("disc.xml", "<dvdauthor><vmgm/><titleset><titles><audio lang=\"en\"/><audio lang=\"fr\"/>"
                                  "<subpicture lang=\"de\"/><pgc><vob file=\"" +
                                      dir.File("subtitled.mpg") + "\"/></pgc></titles></titleset></dvdauthor>\n");
        if (!RunAuthoring("dvdauthor", {"-o", QString::fromStdString(dir.File("disc")), "-x",
                                        QString::fromStdString(dir.File("disc.xml"))}))
            return false;
        // joined/VIDEO_TS: a title of two clips (3 s and 2 s) whose clock restarts where they meet.
        for (const auto& [clip, seconds] : {std::pair<const char*, int>{"first.mpg", 3}, {"second.mpg", 2}})
            if (!TestClips::Ffmpeg("-f lavfi -i testsrc2=size=720x576:rate=25:duration=" + std::to_string(seconds) +
                                   " -f lavfi -i sine=sample_rate=48000:duration=" + std::to_string(seconds) +
                                   " -target pal-dvd -b:v 1500k -b:a 192k -ac 2 " + dir.Quoted(clip)))
                return false;
        // Both clips go into one program chain, so they are one title. Each was encoded from time
        // zero, which is what makes the clock restart at the join.
        dir.WriteText("joined.xml", "<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"" + dir.File("first.mpg") +
                                        "\"/><vob file=\"" + dir.File("second.mpg") +
                                        "\"/></pgc></titles></titleset></dvdauthor>\n");
        if (!RunAuthoring("dvdauthor", {"-o", QString::fromStdString(dir.File("joined")), "-x",
                                        QString::fromStdString(dir.File("joined.xml"))}))
            return false;
        // Splits the title's VOB file by hand, as the authored title is too short to fill one. The
        // disc's tables count sectors across the files of a title set, so they still hold after a
        // split that changes no byte and no order.
        QFile vob(QString::fromStdString(dir.File("disc/VIDEO_TS/VTS_01_1.VOB")));
        if (!vob.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = vob.readAll();
        vob.close();
        // Halves the size and rounds down to whole DVD sectors of 2048 bytes, so that no pack is
        // cut. With 10240 bytes, half is 5120, which holds two sectors: 4096 bytes stay in the
        // first file and 6144 go to the second.
        const int split = (all.size() / 2) / 2048 * 2048;
        // The first part is written over the file just read. That works because all of its bytes
        // are in memory and the reader was closed before the truncation.
        QFile first(vob.fileName()), second(QString::fromStdString(dir.File("disc/VIDEO_TS/VTS_01_2.VOB")));
        // The byte counts are compared as well as the opening, so a short write, for instance on a
        // full disk, makes the set-up fail instead of leaving a damaged disc.
        return first.open(QIODevice::WriteOnly | QIODevice::Truncate) && second.open(QIODevice::WriteOnly) &&
               first.write(all.left(split)) == split && second.write(all.mid(split)) == all.size() - split;
    }

protected:
    void SetUp() override
    {
        // The base goes first, because NotSetUp is asked right after it. When it says so, m_out
        // stays null and the test has no output folder.
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        m_out = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_out->isValid());
    }

    // The disc added as the user adds it, analysed; its item's uid.
    std::string AddDisc(TranscoderModel& model, const char* presetId)
    {
        // Looks the preset up by its id; a missing one is reported by the overload that takes the
        // preset itself.
        return AddDisc(model, Brenic::Test::Catalogue()->GetPreset(presetId));
    }
    std::string AddDisc(TranscoderModel& model, const SP<const Conf::IPreset>& preset, const char* disc = "disc")
    {
        // An EXPECT and not an ASSERT, since the fatal form returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(preset);
        const ioPath destination(m_out->path().toStdString());
        model.SetDestinationDirectoryPath(destination);
        // A refusal arrives through the callback and is recorded as a failure of the running test,
        // with its code.
        model.AddDVD(P(disc), destination, preset,
                     [](const ioPath&, Proc::TranscodingErrors code) { ADD_FAILURE() << "DVD refused: " << code; });
        // The analysis must be over before the uid is handed out, because callers read the item's
        // streams at once.
        model.WaitForAnalysis();
        // This is the first item of the model, not necessarily the disc just added. It is the
        // right one while the model holds a single disc; the test that adds two ignores it. An
        // empty string means that no item came of it.
        return model.GetItemUids().empty() ? std::string() : model.GetItemUids().front();
    }

    // Gives an empty string both for a stream without a language and for one whose object is not a
    // StreamInfoEx, so a comparison with a language code fails in either case.
    static std::string Language(const ClientAPI::StreamInfoPtr& s)
    {
        const auto* ex = dynamic_cast<const ClientAPI::StreamInfoEx*>(s.get());
        return ex ? ex->GetLanguage() : std::string();
    }

    // What a user makes of the presets to keep a disc's streams in Matroska: MPEG-2 as the
    // source has it and the DVD preset's AC-3 sound, and subtitles.
    static SP<const Conf::IPreset> DiscIntoMatroska()
    {
        const SP<const Conf::IPreset> mpeg2 = Brenic::Test::Catalogue()->GetPreset("ts_mpeg2_original");
        const SP<const Conf::IPreset> dvd = Brenic::Test::Catalogue()->GetPreset("dvd_pal");
        // Only the concrete class has ToProperty, so the cast is needed for the copy. The
        // catalogue's own preset is read and never changed.
        const auto* base = dynamic_cast<const Conf::Preset*>(mpeg2.get());
        if (!base || !dvd)
            return nullptr;
        // The copy goes through the property tree: write the preset out, change its id, name and
        // container there, then build a new preset from it.
        Core::Property node = base->ToProperty();
        node.SetChildT("id", std::string("user_disc_mkv"));
        node.SetChildT("name", std::string("Disc into MKV"));
        node[Conf::IPreset::KEY_FORMAT].SetChildT("container", std::string("mkv"));
        SP<Conf::Preset> preset = Conf::Preset::FromProperty(node);
        const std::vector<int> sound = preset->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_AUDIO);
        const std::vector<int> ac3 = dvd->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_AUDIO);
        // The swap below is by index and presumes exactly one sound stream on either side. With
        // any other number the choice would be ambiguous, so null is returned and the callers'
        // assertion on the preset reports it.
        if (sound.size() != 1 || ac3.size() != 1)
            return nullptr;
        preset->ReplaceStream(size_t(sound.front()), dvd->GetStream(size_t(ac3.front())));
        return preset;
    }

    // Chooses the French sound alone and the subtitles.
    static void ChooseLateStreams(TranscoderModel& model, const std::string& uid)
    {
        // The sizes are asserted before the lists are indexed. A fatal failure here leaves only
        // this helper; the calling test runs on, with its choices not made.
        const TranscoderDataItemInfo item = model.GetItem(uid);
        ASSERT_EQ(item.GetAudioStreamList().size(), 2u);
        ASSERT_EQ(item.GetSubtitleStreamList().size(), 1u);
        // The French track is enabled before the English one is disabled, so the item is not left
        // without sound between the two calls.
        model.EnableAudioStreamForItem(uid, item.GetAudioStreamList()[1], true);
        model.EnableAudioStreamForItem(uid, item.GetAudioStreamList()[0], false);
        model.SetSubtitlesStreamForItem(uid, item.GetSubtitleStreamList()[0]);
        // The item is selected last, before the caller has the tasks built from the model.
        model.SelectAllItems(true);
    }

    // Deletes its folder and the conversions in it when the fixture is destroyed after the test.
    std::unique_ptr<QTemporaryDir> m_out;
};

// One stream's packets of a file: time (seconds), size and a digest of the bytes.
struct Packet {
    // The presentation time, or the decoding time where the packet has no presentation time.
    double time;
    int size;
    uint64_t digest;
};

// Each byte is mixed in and the result multiplied, so the order of the bytes counts as well as
// their values. The unsigned product wraps on overflow by rule. The digests are only compared with
// each other within one run.
uint64_t Digest(const uint8_t* data, int size)
{
    uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < size; ++k)
        h = (h ^ data[k]) * 1099511628211ull;
    return h;
}

// The packets of each stream of an open input, by stream id where given (a program stream's),
// else by type (the first stream of each type), read to its end.
std::map<int, std::vector<Packet>> ReadPackets(AVFormatContext* ctx, const std::map<int, int>& keyOfIndex)
{
    // Packets of streams that keyOfIndex does not name are dropped. Two indexes with the same key
    // would share one list, so callers that use the media type as key need at most one stream of
    // each type. The input is left at its end and cannot be read a second time without a seek.
    std::map<int, std::vector<Packet>> out;
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx, p.get()) >= 0) {
        const auto key = keyOfIndex.find(p->stream_index);
        if (key != keyOfIndex.end()) {
            const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            // Times are turned into seconds with the stream's own time base, so that lists from a
            // program stream and from Matroska can be compared.
            out[key->second].push_back(
                {t * av_q2d(ctx->streams[p->stream_index]->time_base), p->size, Digest(p->data, p->size)});
        }
        // Needed for skipped packets too: the next read overwrites the packet without releasing
        // what it held.
        av_packet_unref(p.get());
    }
    return out;
}

// The loudness (root mean square of the first channel) of a file's first sound stream between two
// times, in seconds of its time line; 0 where it holds no sound then. Decoded as planar floats.
double Loudness(const std::string& path, double from, double to)
{
    // A file or decoder that cannot be opened gives 0, just as silence does. A check for silence
    // therefore needs a check for sound beside it, as the caller has.
    const Media::InputFormatPtr ctx = OpenOutput(path);
    const int index = ctx ? av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return 0;
    const AVStream* st = ctx->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    Media::CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0 || avcodec_open2(dec.get(), codec, nullptr) < 0)
        return 0;
    double sum = 0;
    int64_t count = 0;
    const Media::PacketPtr p = Media::MakePacket();
    const Media::FramePtr frame(av_frame_alloc());
    // Takes every frame the decoder has ready. One packet may yield none or several, and the loop
    // ends when the decoder asks for more input or reports its end.
    auto take = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            const double start = frame->pts * av_q2d(st->time_base);
            // Other sample formats are passed over and count as no sound, since their bytes cannot
            // be read as floats.
            if (frame->format == AV_SAMPLE_FMT_FLTP) {
                const float* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
                for (int k = 0; k < frame->nb_samples; ++k) {
                    // Each sample is placed by itself, so a frame that straddles a limit counts in
                    // part. At 48000 Hz, sample 480 lies 0.01 s after the frame's start. The range
                    // includes its beginning and excludes its end.
                    const double t = start + double(k) / frame->sample_rate;
                    if (t >= from && t < to) {
                        sum += double(samples[k]) * samples[k];
                        ++count;
                    }
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == index && avcodec_send_packet(dec.get(), p.get()) >= 0)
            take();
        av_packet_unref(p.get());
    }
    // A null packet tells the decoder that the input is over, which releases the frames it still
    // holds; the last call collects them.
    avcodec_send_packet(dec.get(), nullptr);
    take();
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Null when the stream has no language, so callers assert the entry before they read its value.
// The entry belongs to the stream's metadata and lives as long as the open file.
const AVDictionaryEntry* LanguageOf(const AVStream* st)
{
    return av_dict_get(st->metadata, "language", nullptr, 0);
}

TEST_F(DvdStreams, EveryStreamOfTheTitleIsOfferedWithItsLanguage)
{
    // The title's first file holds neither late stream: its reader does not meet them.
    std::string error;
    // Opened directly, without the disc's tables, to show what a plain reader learns from the
    // first file.
    const Media::InputFormatPtr first = Media::OpenSafeInput(P("disc/VIDEO_TS/VTS_01_1.VOB"), error);
    ASSERT_TRUE(first) << error;
    int audio = 0, subtitles = 0;
    for (unsigned k = 0; k < first->nb_streams; ++k) {
        audio += first->streams[k]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        subtitles += first->streams[k]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    }
    // A guard on the clip and not on the product: if the opening already met the late streams, the
    // checks below would pass without the tables being read.
    ASSERT_EQ(audio, 1) << "the late sound track is met at the opening; the test shows nothing";
    ASSERT_EQ(subtitles, 0) << "the late subtitles are met at the opening; the test shows nothing";

    TranscoderModel model(1);
    const std::string uid = AddDisc(model, "mkv_h264_original");
    ASSERT_FALSE(uid.empty());
    const TranscoderDataItemInfo item = model.GetItem(uid);
    ASSERT_EQ(item.GetStatus(), ITranscoderDataItemInfo::STATUS_READY);
    // The order is that of the disc's tables. The two-letter codes given to dvdauthor come back as
    // three-letter ones: en as eng, fr as fre, de as ger.
    const ClientAPI::ConstStreamInfoList sounds = item.GetAudioStreamList();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(Language(sounds[0]), "eng");
    EXPECT_EQ(Language(sounds[1]), "fre");
    for (const auto& sound : sounds) {
        // The late track must have its codec and channels too, although nothing has been converted
        // in this test.
        const auto* facts = dynamic_cast<const ClientAPI::StreamInfoAudio*>(sound.get());
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->GetCodecName(), "ac3");
        EXPECT_EQ(facts->GetChannels(), 2);
    }
    const ClientAPI::ConstStreamInfoList pictures = item.GetSubtitleStreamList();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(Language(pictures[0]), "ger");
    // The first sound track plays unless the user chooses otherwise; each stream is one of its own.
    ASSERT_EQ(item.GetEnabledAudioStreams().size(), 1u);
    EXPECT_EQ(Language(item.GetEnabledAudioStreams()[0]), "eng");
    // Enabling the second track adds it to the first instead of replacing it.
    model.EnableAudioStreamForItem(uid, sounds[1], true);
    EXPECT_EQ(model.GetItem(uid).GetEnabledAudioStreams().size(), 2u);
}

TEST_F(DvdStreams, TheChosenLateStreamsComeOutOfTheConversion)
{
    TranscoderModel model(1);
    const std::string uid = AddDisc(model, "mkv_h264_original");
    ASSERT_FALSE(uid.empty());
    ChooseLateStreams(model, uid);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    const Media::ConversionInput& input = job.inputs.front();
    // An id holds wherever the stream first appears, while an index depends on what the reader has
    // met so far. DVD sound tracks in AC-3 count from 0x80 and subtitles from 0x20, so the second
    // sound is 0x81 and the first subtitle 0x20.
    EXPECT_EQ(input.audioStreamIds, std::vector<int>{0x81}) << "the job names the French sound by its id";
    EXPECT_EQ(input.subtitleStreamId, 0x20);
    // Both paths are made the same, so the worker's file is the one opened below.
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, m_out->filePath("job"));
    ASSERT_EQ(r.exitCode, 0) << r.errors << (r.lines.empty() ? "" : r.lines.back());

    const std::string output = job.outputPath.utf8string();
    const Media::InputFormatPtr ctx = OpenOutput(output);
    ASSERT_TRUE(ctx);
    std::map<int, int> keyOfIndex;
    for (unsigned k = 0; k < ctx->nb_streams; ++k)
        keyOfIndex[int(k)] = ctx->streams[k]->codecpar->codec_type;
    const FileFacts f = Probe(output);
    // One stream of each kind is required before the packets are sorted by media type, as a second
    // sound stream would fall into the same list.
    ASSERT_EQ(f.Count(AVMEDIA_TYPE_AUDIO), 1);
    ASSERT_EQ(f.Count(AVMEDIA_TYPE_SUBTITLE), 1);
    for (unsigned k = 0; k < ctx->nb_streams; ++k) {
        const AVStream* st = ctx->streams[k];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ASSERT_TRUE(LanguageOf(st));
            EXPECT_STREQ(LanguageOf(st)->value, "fre");
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            EXPECT_EQ(st->codecpar->codec_id, AV_CODEC_ID_DVD_SUBTITLE);
            ASSERT_TRUE(LanguageOf(st));
            EXPECT_STREQ(LanguageOf(st)->value, "ger");
        }
    }
    const std::map<int, std::vector<Packet>> packets = ReadPackets(ctx.get(), keyOfIndex);
    // The French track: silent (or absent) until it starts, heard from then to the title's end;
    // the English one would be heard throughout.
    const std::vector<Packet>& sound = packets.at(AVMEDIA_TYPE_AUDIO);
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(sound.back().time, kTitleSeconds, 0.2);
    // The two windows, 1 to 13 s and 15 to 23 s, keep a second away from each edge, so encoder
    // delay cannot blur the result. Were the English tone taken by mistake, the first window would
    // be loud.
    EXPECT_LT(Loudness(output, 1.0, kLateSoundStart - 1.0), 0.003);
    EXPECT_GT(Loudness(output, kLateSoundStart + 1.0, kTitleSeconds - 1.0), 0.03);
    const std::vector<Packet>& cues = packets.at(AVMEDIA_TYPE_SUBTITLE);
    // The count comes first: a cue that is lost or doubled fails here, before the times are
    // compared at 21 and 23 s.
    ASSERT_EQ(cues.size(), 2u);
    for (size_t k = 0; k < cues.size(); ++k)
        EXPECT_NEAR(cues[k].time, kCues[k][0], 0.02) << "cue " << k;
}

TEST_F(DvdStreams, StreamsNamedByIdAreFoundWhereTheyFirstAppearAndTheTitleReadFromItsStart)
{
    Media::ConversionInput title;
    title.path = P("disc/VIDEO_TS/VTS_01_1.VOB");
    title.parts = {title.path, P("disc/VIDEO_TS/VTS_01_2.VOB")};
    title.videoStream = 0;
    // The late track is named first on purpose, which differs from the order in which the streams
    // appear, so the checks below can tell the two orders apart.
    title.audioStreamIds = {0x81, 0x80, 0x87};  // 0x87: listed nowhere, left out
    title.subtitleStreamId = 0x20;
    std::string error;
    {
        // A search that must not wait keeps what the opening met, the first sound among it.
        Media::ConversionInput hurried = title;
        // Works on a copy, because the opening writes the stream indexes it finds into the input
        // and the full search below must start without them.
        const Media::InputFormatPtr ctx = Media::OpenConversionInput(hurried, error, 0);
        ASSERT_TRUE(ctx) << error;
        ASSERT_GE(hurried.audioStreams.size(), 1u);
        // The last entry is the English track whether or not the French one was met, since the job
        // names 0x81 before 0x80.
        EXPECT_EQ(ctx->streams[hurried.audioStreams.back()]->id, 0x80);
    }
    const Media::InputFormatPtr ctx = Media::OpenConversionInput(title, error);
    ASSERT_TRUE(ctx) << error;
    // Two and not three: the unknown id is dropped without making the opening fail.
    ASSERT_EQ(title.audioStreams.size(), 2u);
    const AVStream* french = ctx->streams[title.audioStreams[0]];
    EXPECT_EQ(french->id, 0x81) << "in the order the job names them";
    EXPECT_EQ(ctx->streams[title.audioStreams[1]]->id, 0x80);
    EXPECT_EQ(french->codecpar->sample_rate, 48000) << "its facts learnt from its first frame";
    EXPECT_EQ(french->codecpar->ch_layout.nb_channels, 2);
    ASSERT_TRUE(LanguageOf(french));
    EXPECT_STREQ(LanguageOf(french)->value, "fre");
    ASSERT_GE(title.subtitleStream, 0);
    EXPECT_EQ(ctx->streams[title.subtitleStream]->id, 0x20);
    // Read again from its start: the first picture comes first.
    const Media::PacketPtr p = Media::MakePacket();
    ASSERT_GE(av_read_frame(ctx.get(), p.get()), 0);
    // The decoding time is preferred, as it is the one that follows the order of the file; a
    // picture's presentation time may lie later.
    const int64_t t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
    ASSERT_NE(t, AV_NOPTS_VALUE);
    // The start time is in microseconds, hence the division. A reader left where the search found
    // the French track would give about 14 s here instead of less than 0.5.
    EXPECT_LT(t * av_q2d(ctx->streams[p->stream_index]->time_base) - ctx->start_time / 1e6, 0.5);
}

TEST_F(DvdStreams, TheLosslessModeCopiesTheTitlesPacketsWithTheChosenSubtitles)
{
    const SP<const Conf::IPreset> preset = DiscIntoMatroska();
    ASSERT_TRUE(preset);
    TranscoderModel model(1);
    model.SetLosslessConversionEnabled(true);
    const std::string uid = AddDisc(model, preset);
    ASSERT_FALSE(uid.empty());
    ChooseLateStreams(model, uid);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    // The decision is checked at three places that must agree: the job's mode, the run's flag and
    // the plan shown in the row.
    EXPECT_EQ(job.mode, Media::ConversionMode::Remux);
    EXPECT_TRUE(tasks.front().rapidcopy) << "the run keeps the original quality";
    EXPECT_TRUE(PlanItemCopy(model.GetItem(uid)).original) << "the row shows the original quality kept";
    std::string reason;
    // Asked again directly, so that a refusal prints its reason.
    EXPECT_TRUE(Media::ConversionRemuxDecision::StreamsFit(job.inputs.front(), job.settings, &reason)) << reason;
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, m_out->filePath("job"));
    ASSERT_EQ(r.exitCode, 0) << r.errors << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_FALSE(r.Has("WARNING")) << "every stream is copied, none converted";

    // The title's packets of the chosen streams, as the conversion reads them, against the output's.
    Media::ConversionInput title = job.inputs.front();
    std::string error;
    // Opened from the job's own input, which gives the same choice of streams and the same joined
    // files as the conversion had.
    const Media::InputFormatPtr in = Media::OpenConversionInput(title, error);
    ASSERT_TRUE(in) << error;
    ASSERT_EQ(title.audioStreams.size(), 1u);
    ASSERT_GE(title.subtitleStream, 0);
    const std::map<int, std::vector<Packet>> sent =
        ReadPackets(in.get(), {{title.videoStream, AVMEDIA_TYPE_VIDEO},
                               {title.audioStreams.front(), AVMEDIA_TYPE_AUDIO},
                               {title.subtitleStream, AVMEDIA_TYPE_SUBTITLE}});
    const Media::InputFormatPtr out = OpenOutput(job.outputPath.utf8string());
    ASSERT_TRUE(out);
    ASSERT_EQ(out->nb_streams, 3u);
    std::map<int, int> keyOfIndex;
    for (unsigned k = 0; k < out->nb_streams; ++k)
        keyOfIndex[int(k)] = out->streams[k]->codecpar->codec_type;
    const std::map<int, std::vector<Packet>> got = ReadPackets(out.get(), keyOfIndex);
    ASSERT_EQ(got.size(), 3u);
    // The muxer may move the whole time line by one offset; Matroska keeps milliseconds.
    const double offset = got.at(AVMEDIA_TYPE_AUDIO).front().time - sent.at(AVMEDIA_TYPE_AUDIO).front().time;
    for (const int type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE}) {
        SCOPED_TRACE(av_get_media_type_string(AVMediaType(type)));
        const std::vector<Packet>& a = sent.at(type);
        const std::vector<Packet>& b = got.at(type);
        // Equal sizes are asserted first, which keeps the index valid in both lists below.
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].size, b[k].size) << "packet " << k;
            ASSERT_EQ(a[k].digest, b[k].digest) << "packet " << k;
            if (type != AVMEDIA_TYPE_VIDEO) {
                // A packet's time and the offset may each be rounded by half a millisecond, 1 ms
                // together, so 1.5 ms leaves a small margin. Pictures are compared by size and
                // bytes alone.
                ASSERT_NEAR(b[k].time, a[k].time + offset, 0.0015) << "packet " << k;
            }
        }
    }
    // On the title's time line, which starts where its first picture does.
    ASSERT_NE(in->start_time, AV_NOPTS_VALUE);
    // A program stream's clock need not begin at zero, so its start is subtracted before the times
    // are compared with those the clip was made with.
    const double start = in->start_time / 1e6;
    EXPECT_NEAR(sent.at(AVMEDIA_TYPE_SUBTITLE).front().time - start, kCues[0][0], 0.05);
    EXPECT_NEAR(sent.at(AVMEDIA_TYPE_AUDIO).front().time - start, kLateSoundStart, 0.1);
    for (unsigned k = 0; k < out->nb_streams; ++k) {
        const AVStream* st = out->streams[k];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            // Matroska keeps the picture size and the colours of DVD subtitles as text in the
            // codec's private data. The subtitle packets hold only colour numbers, so without the
            // palette a player could not show the right colours.
            const std::string header(reinterpret_cast<const char*>(st->codecpar->extradata),
                                     size_t(std::max(st->codecpar->extradata_size, 0)));
            EXPECT_NE(header.find("size: 720x576"), std::string::npos) << header;
            EXPECT_NE(header.find("palette:"), std::string::npos) << "the DVD's colours: " << header;
        }
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            ASSERT_TRUE(LanguageOf(st));
            EXPECT_STREQ(LanguageOf(st)->value, st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "fre" : "ger");
        }
    }
}

TEST_F(DvdStreams, ALosslessRemuxContinuesTheTimeLineWhereTheTitlesClockRestarts)
{
    TranscoderModel model(1);
    model.SetLosslessConversionEnabled(true);
    // This disc has a single sound track and no subtitles, so the default choice serves and no
    // stream is picked by hand.
    const std::string uid = AddDisc(model, DiscIntoMatroska(), "joined");
    ASSERT_FALSE(uid.empty());
    model.SelectAllItems(true);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    ASSERT_EQ(job.mode, Media::ConversionMode::Remux);
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, m_out->filePath("job"));
    ASSERT_EQ(r.exitCode, 0) << r.errors << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_FALSE(r.Has("WARNING")) << "every stream is copied, none converted";

    Media::ConversionInput title = job.inputs.front();
    std::string error;
    const Media::InputFormatPtr in = Media::OpenConversionInput(title, error);
    ASSERT_TRUE(in) << error;
    const std::map<int, std::vector<Packet>> sent =
        ReadPackets(in.get(), {{title.videoStream, AVMEDIA_TYPE_VIDEO}, {title.audioStreams.at(0), AVMEDIA_TYPE_AUDIO}});
    const Media::InputFormatPtr out = OpenOutput(job.outputPath.utf8string());
    ASSERT_TRUE(out);
    std::map<int, int> keyOfIndex;
    for (unsigned k = 0; k < out->nb_streams; ++k)
        keyOfIndex[int(k)] = out->streams[k]->codecpar->codec_type;
    const std::map<int, std::vector<Packet>> got = ReadPackets(out.get(), keyOfIndex);
    for (const int type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        SCOPED_TRACE(av_get_media_type_string(AVMediaType(type)));
        ASSERT_EQ(got.at(type).size(), sent.at(type).size());
        for (size_t k = 0; k < got.at(type).size(); ++k)
            ASSERT_EQ(got.at(type)[k].digest, sent.at(type)[k].digest) << "packet " << k;
    }
    // Both clips, one after the other: 5 s of picture and sound, the sound in order throughout.
    const std::vector<Packet>& sound = got.at(AVMEDIA_TYPE_AUDIO);
    // The check that catches the restart: times copied unchanged would fall from about 3 s back to
    // about 0 where the second clip begins.
    for (size_t k = 1; k < sound.size(); ++k)
        ASSERT_GT(sound[k].time, sound[k - 1].time) << "packet " << k;
    EXPECT_NEAR(sound.back().time - sound.front().time, 5.0, 0.1);
    // Packets come in decoding order, in which presentation times can go back and forth, so the
    // extremes are searched for instead of taking the first and last packet.
    double first = 1e9, last = -1e9;
    for (const Packet& p : got.at(AVMEDIA_TYPE_VIDEO)) {
        first = std::min(first, p.time);
        last = std::max(last, p.time);
    }
    // The last picture also lasts 0.04 s at 25 pictures a second. For 125 pictures the times span
    // 124 x 0.04 = 4.96 s, and one more makes 5.
    EXPECT_NEAR(last - first + 0.04, 5.0, 0.1);
}

TEST_F(DvdStreams, JoinedDvdTitlesAreConvertedOneAfterTheOther)
{
    TranscoderModel model(1);
    model.SetLosslessConversionEnabled(true);
    const SP<const Conf::IPreset> preset = DiscIntoMatroska();
    model.UpdateGeneralPreset(preset);
    AddDisc(model, preset, "joined");
    AddDisc(model, preset, "joined");
    // Adding the same disc twice must give two items, not one.
    ASSERT_EQ(model.GetItemUids().size(), 2u);
    model.SetJoinModeEnabled(true);
    model.SelectAllItems(true);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    // Join mode makes one task of both items, with each title as an input of the same job.
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    std::string reason;
    // Lossless mode is on, yet these inputs do not qualify for a joined copy, so the job is
    // expected in the Join mode.
    EXPECT_FALSE(Media::ConversionJoinCopy::PartsFit(job.inputs, job.settings, &reason));
    EXPECT_EQ(job.mode, Media::ConversionMode::Join);
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, m_out->filePath("job"));
    ASSERT_EQ(r.exitCode, 0) << r.errors << (r.lines.empty() ? "" : r.lines.back());
    // Two titles of 5 s each, every clip of both.
    const std::vector<double> times = PacketTimes(job.outputPath.utf8string(), AVMEDIA_TYPE_VIDEO);
    ASSERT_FALSE(times.empty());
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    // 250 pictures span 249 x 0.04 = 9.96 s, and the last one's own 0.04 makes 10. Losing a clip
    // would take away 2 or 3 s, far beyond the tolerance.
    EXPECT_NEAR(*hi - *lo + 0.04, 10.0, 0.1);
}

} // namespace

// The fast lossless mode stream by stream, through the real engine (analysis, capabilities, job
// builder) and the worker: each chosen stream that fits the preset is copied packet for packet,
// the others are converted in the same run, in step with the copied ones; the row's estimate
// counts a copied stream at its own bit rate.
#include "support/CapabilitiesToModel.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "presets/IFormatCodec.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace Brenic;
using namespace ConversionTest;
using Item = ITranscoderDataItemInfo;

namespace {

const double kFrame = 1.0 / 25;

// A stream's packets: count, hash of their data, total size, first time and time span.
struct Packets {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    int count = 0;
    int64_t bytes = 0;
    QByteArray hash;
    double first = 0;     // seconds: the earliest presentation time
    double duration = 0;  // seconds: the last packet's end after the first's start
};

std::vector<Packets> ReadStreams(const std::string& path)
{
    std::vector<Packets> out;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return out;
    out.resize(ctx->nb_streams);
    std::vector<std::unique_ptr<QCryptographicHash>> hashes;
    std::vector<double> lo(ctx->nb_streams, 1e9), hi(ctx->nb_streams, -1e9);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* par = ctx->streams[i]->codecpar;
        out[i].type = par->codec_type;
        out[i].codec = avcodec_get_name(par->codec_id);
        out[i].sampleRate = par->sample_rate;
        out[i].channels = par->ch_layout.nb_channels;
        hashes.push_back(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1));
    }
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        const int i = p->stream_index;
        const AVRational tb = ctx->streams[i]->time_base;
        Packets& s = out[i];
        ++s.count;
        s.bytes += p->size;
        hashes[i]->addData(reinterpret_cast<const char*>(p->data), p->size);
        if (p->pts != AV_NOPTS_VALUE) {
            lo[i] = std::min(lo[i], p->pts * av_q2d(tb));
            hi[i] = std::max(hi[i], (p->pts + p->duration) * av_q2d(tb));
        }
        av_packet_unref(p.get());
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].hash = hashes[i]->result();
        out[i].first = out[i].count ? lo[i] : 0;
        out[i].duration = out[i].count ? hi[i] - lo[i] : 0;
    }
    return out;
}

const Packets* Find(const std::vector<Packets>& streams, AVMediaType type)
{
    for (const Packets& s : streams) {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

// The item as the row sees it, with only its picture: the estimate of the video stream alone.
class PictureOnly : public TranscoderDataItemInfo {
public:
    explicit PictureOnly(const TranscoderDataItemInfo& item) : TranscoderDataItemInfo(item) {}
    ClientAPI::ConstStreamInfoList GetEnabledAudioStreams() const override { return {}; }
};

// Hands the capability reports to the model, as the application does.
enum class Fate { Copied, Converted, Absent };

struct LosslessCase {
    const char* name;
    const char* source;
    Fate video;
    Fate audio;
    Fate subtitles;
    std::function<void(TranscoderModel&, const std::string& uid)> change;  // what the user did to the item
    std::vector<Media::KeptInterval> trim;
};

class ConversionLossless : public Test::ClipSuite<ConversionLossless> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        EnsureCoreApplication();
        const std::string picture = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 ";
        const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 ";
        const std::string sound48 = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
        return TestClips::Ffmpeg(picture +
                                 "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 " + h264 +
                                 "-c:a aac -ac 1 " + dir.Quoted("phone.mp4")) &&
               TestClips::Ffmpeg(picture + sound48 + h264 + "-c:a aac -ac 2 -b:a 128k " + dir.Quoted("fits.mp4")) &&
               TestClips::Ffmpeg(picture + sound48 + "-c:v mpeg4 -q:v 5 -pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k " +
                                 dir.Quoted("mpeg4.mp4")) &&
               (dir.WriteText("cues.srt", "1\n00:00:00,200 --> 00:00:00,900\nFirst\n\n2\n00:00:01,100 --> "
                                          "00:00:01,700\nSecond\n\n"),
                true) &&
               TestClips::Ffmpeg(picture + sound48 + "-i " + dir.Quoted("cues.srt") + " -map 0 -map 1 -map 2 " + h264 +
                                 "-c:a aac -ac 2 -b:a 128k -c:s srt " + dir.Quoted("subtitled.mkv"));
    }
};

// Sets a constant video bit rate on the item, as the output-size popup does.
void ChooseVideoSize(TranscoderModel& model, const std::string& uid)
{
    const TranscoderDataItemInfo item = model.GetItem(uid);
    SP<Conf::IPreset> custom = item.GetPreset()->Clone();
    const int index = custom->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO).front();
    Core::Property stream = custom->GetStream(size_t(index));
    Core::Property& codec = stream[Conf::IPreset::KEY_FILTER_VIDEO_CODEC];
    codec.SetChild(Core::Property(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR));
    codec.SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, 400000);
    custom->ReplaceStream(size_t(index), stream);
    model.UpdateCustomizedPresetForItem(uid, custom);
}

// Chooses the item's first subtitle stream, as the row's chooser does.
void ShowSubtitles(TranscoderModel& model, const std::string& uid)
{
    const ClientAPI::ConstStreamInfoList streams = model.GetItem(uid).GetSubtitleStreamList();
    ASSERT_FALSE(streams.empty());
    model.SetSubtitlesStreamForItem(uid, streams.front());
}

TEST_F(ConversionLossless, CopiesTheStreamsThatFitAndConvertsTheOthersInStep)
{
    using F = Fate;
    const LosslessCase cases[] = {
        {"every stream fits", "fits.mp4", F::Copied, F::Copied, F::Absent, nullptr, {}},
        {"sound does not fit", "phone.mp4", F::Copied, F::Converted, F::Absent, nullptr, {}},
        {"video does not fit", "mpeg4.mp4", F::Converted, F::Copied, F::Absent, nullptr, {}},
        {"subtitles do not fit", "subtitled.mkv", F::Copied, F::Copied, F::Converted, ShowSubtitles, {}},
        {"a trim", "phone.mp4", F::Converted, F::Converted, F::Absent, nullptr, {{300000, 1500000}}},
        {"a size the user set", "fits.mp4", F::Converted, F::Copied, F::Absent, ChooseVideoSize, {}},
    };
    const SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset("mp4");  // MP4 H.264 Same as source
    ASSERT_TRUE(preset);
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        TranscoderModel model(1);
        model.SetLosslessConversionEnabled(true);
        model.SetDestinationDirectoryPath(ioPath(out.path().toStdString()));
        model.AddItem(P(c.source), ioPath(out.path().toStdString()), "", preset);
        model.WaitForAnalysis();
        ASSERT_EQ(model.GetItemUids().size(), 1u);
        const std::string uid = model.GetItemUids().front();
        if (c.change)
            c.change(model, uid);
        Brenic::Test::CapabilitiesToModel applier(model);
        {
            SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(model, Brenic::Test::Catalogue());
            manager->RegisterFeaturesHandler(&applier);
            manager->DoUpdateCapabilities();
            manager->Flush();
            model.WaitForAnalysis();
            manager->Flush();
            manager->UnregisterFeaturesHandler(&applier);
        }
        const TranscoderDataItemInfo item = model.GetItem(uid);
        // The row says "Original" where the picture is copied (the engine knows of no trim).
        if (c.trim.empty()) {
            EXPECT_EQ(item.GetTranscodingFeatures() == Item::FEATURE_RAPIDCOPY, c.video == F::Copied);
        }

        model.SelectAllItems(true);
        std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
        ASSERT_EQ(tasks.size(), 1u);
        Media::ConversionJob job = tasks.front().job;
        job.inputs[0].keptIntervals = c.trim;  // the engine takes no trims yet: the worker's rule is tested
        job.temporaryOutputPath = job.outputPath;
        const std::string output = job.outputPath.utf8string();
        const WorkerResult r = RunWorker(job, out.filePath("job"));
        // Copying some streams and converting others is no fault: the item finishes without warnings
        // (the trim, given to a job built for copying, is told of with one).
        ASSERT_EQ(r.exitCode, c.trim.empty() ? 0 : 1) << r.errors << (r.lines.empty() ? "" : r.lines.back());

        const std::vector<Packets> in = ReadStreams(File(c.source));
        const std::vector<Packets> got = ReadStreams(output);
        const Packets* inVideo = Find(in, AVMEDIA_TYPE_VIDEO);
        const Packets* inAudio = Find(in, AVMEDIA_TYPE_AUDIO);
        const Packets* video = Find(got, AVMEDIA_TYPE_VIDEO);
        const Packets* audio = Find(got, AVMEDIA_TYPE_AUDIO);
        const Packets* subtitles = Find(got, AVMEDIA_TYPE_SUBTITLE);
        ASSERT_TRUE(inVideo && inAudio && video && audio);

        // Copied: the input's very packets. Converted: what the preset makes.
        EXPECT_EQ(video->hash == inVideo->hash && video->count == inVideo->count, c.video == F::Copied) << "video";
        EXPECT_EQ(video->codec, "h264");
        EXPECT_EQ(audio->hash == inAudio->hash && audio->count == inAudio->count, c.audio == F::Copied) << "sound";
        EXPECT_EQ(audio->codec, "aac");
        if (c.audio == F::Converted) {
            EXPECT_EQ(audio->sampleRate, 48000);
            EXPECT_EQ(audio->channels, 2);
        }
        if (c.subtitles == F::Converted) {
            ASSERT_TRUE(subtitles);
            EXPECT_EQ(subtitles->codec, "mov_text");
        }

        // In step, and as long as the input (or the kept part).
        EXPECT_NEAR(video->first, audio->first, kFrame) << "first picture and sound";
        const double kept = c.trim.empty() ? inVideo->duration : (c.trim[0].end - c.trim[0].start) / 1e6;
        EXPECT_NEAR(video->duration, kept, kFrame + 1e-3);
        EXPECT_NEAR(audio->duration, c.trim.empty() ? inAudio->duration : kept, kFrame + 1e-3);

        // The row's estimate of a copied picture is what is written of it.
        if (c.video == F::Copied) {
            const double seconds = model.GetMediaDuration(uid) / 1e6;
            const double estimate = GetTranscoderDataItemTotalOutputBitrate(PictureOnly(item)).second * seconds / 8;
            EXPECT_NEAR(estimate, double(video->bytes), 0.1 * video->bytes) << "estimated video bytes";
        }
    }
}

} // namespace

// A VobSub subtitle pair (.idx with its .sub) added to a row is read as the picture subtitles it
// is: through the engine's analysis and job and the worker, it comes out as a subtitle track of
// the MKV and MP4 outputs, cue for cue at its times, with its language.
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// Start and end of each cue in seconds. The spumux script, the index and the final check read this
// one table, so a changed time moves in step in them. The end times must stay inside the
// three-second clips. The number of cues is also written out as 2 in the loops and checks below,
// which must follow if a cue is added.
const double kCues[][2] = {{0.5, 1.2}, {1.8, 2.6}};

// "hh:mm:ss:mmm" of a VobSub index.
std::string IdxTime(double seconds)
{
    char text[32];
    // Adding 0.5 before the cut to int rounds to the nearest millisecond. 1.8 gives 1800, which
    // the divisions below split into 0 h, 0 min, 1 s and 800 ms: "00:00:01:800".
    const int ms = int(seconds * 1000 + 0.5);
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d:%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

class ConversionVobSub : public Test::ClipSuite<ConversionVobSub> {
public:
    // clip.mp4, and subs.idx with subs.sub: two boxes drawn by spumux into a DVD program stream,
    // its subpicture packs written alone by ffmpeg, and an index of their places.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        EnsureCoreApplication();
        // clip.mp4 has no subtitle stream of its own, so a subtitle track in an output must come
        // from the added pair. dvd.mpg is just the carrier that spumux writes the subpictures
        // into.
        if (!TestClips::Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i sine=duration=3 "
                               "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " + dir.Quoted("clip.mp4")) ||
            !TestClips::Ffmpeg("-f lavfi -i testsrc2=size=720x576:rate=25:duration=3 -f lavfi -i "
                               "sine=sample_rate=48000:duration=3 -target pal-dvd -b:v 1500k " + dir.Quoted("dvd.mpg")))
            return false;
        std::string xml = "<subpictures><stream>";
        const char* colours[] = {"white", "red"};
        for (int k = 0; k < 2; ++k) {
            const std::string png = "box" + std::to_string(k) + ".png";
            // The canvas is fully transparent except for the box, which starts at x = 80 for the
            // first cue and at x = 240 for the second.
            if (!TestClips::Ffmpeg("-f lavfi -i \"color=c=black@0.0:size=720x576,format=rgba,drawbox=x=" +
                                   std::to_string(80 + 160 * k) + ":y=440:w=240:h=60:color=" + colours[k] +
                                   ":t=fill\" -frames:v 1 " + dir.Quoted(png)))
                return false;
            char spu[160];
            // %05.2f pads the seconds to two digits before the point, so 0.5 is written as 00.50
            // after "00:00:".
            std::snprintf(spu, sizeof(spu), "<spu start=\"00:00:%05.2f\" end=\"00:00:%05.2f\" image=\"%s\"/>", kCues[k][0],
                          kCues[k][1], dir.File(png).c_str());
            xml += spu;
        }
        dir.WriteText("subs.xml", xml + "</stream></subpictures>\n");
        QProcess spumux;
        // Starting from the system environment keeps PATH, by which spumux is found; VIDEO_FORMAT
        // tells it the picture is PAL, matching the 720x576 frame.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VIDEO_FORMAT", "PAL");
        spumux.setProcessEnvironment(env);
        // spumux works as a filter from standard input to standard output. Tying both to files
        // means no pipe has to be fed or drained while the code waits.
        spumux.setStandardInputFile(QString::fromStdString(dir.File("dvd.mpg")));
        spumux.setStandardOutputFile(QString::fromStdString(dir.File("subtitled.mpg")));
        spumux.start("spumux", {"-m", "dvd", QString::fromStdString(dir.File("subs.xml"))});
        // waitForFinished is also false when the program could not be started, so a machine
        // without spumux ends here, as does a run of over nine minutes.
        if (!spumux.waitForFinished(540000) || spumux.exitCode() != 0)
            return false;
        // -c copy keeps the subpicture packets as spumux made them. The muxer is named with -f vob
        // because ffmpeg would not choose a program stream from the ending .sub.
        if (!TestClips::Ffmpeg("-i " + dir.Quoted("subtitled.mpg") + " -map 0:s:0 -c copy -f vob " + dir.Quoted("subs.sub")))
            return false;
        // The index points at each cue's pack (a pack header starting a 2048-byte sector).
        QFile sub(QString::fromStdString(dir.File("subs.sub")));
        if (!sub.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = sub.readAll();
        std::vector<int> packs;
        for (int at = 0; at + 4 <= data.size(); at += 2048) {
            // The length 4 is given because the pattern begins with zero bytes, where a plain C
            // string would end.
            if (data.mid(at, 4) == QByteArray("\x00\x00\x01\xba", 4))
                packs.push_back(at);
        }
        // One pack per cue is what lets packs[k] be paired with kCues[k] below; with another count
        // the index would point at the wrong places, so the clips are given up.
        if (packs.size() != 2)
            return false;
        // The size repeats that of the DVD frame, and "id: de" is the one source of the language
        // the test looks for in the outputs.
        std::string idx = "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n"
                          "palette: 000000, ffffff, ff0000, 00ff00, 0000ff, ffff00, 00ffff, ff00ff, 808080, 400000, "
                          "004000, 000040, c08040, 40c080, 8040c0, 202020\nid: de, index: 0\n";
        for (int k = 0; k < 2; ++k) {
            char line[80];
            // A cue's line holds its start and the byte offset of its pack in nine hexadecimal
            // digits: offset 2048 becomes 000000800. The index has no end time.
            std::snprintf(line, sizeof(line), "timestamp: %s, filepos: %09x\n", IdxTime(kCues[k][0]).c_str(), packs[k]);
            idx += line;
        }
        dir.WriteText("subs.idx", idx);
        return true;
    }
};

// Subtitle packets of a file: (time, size) of each.
std::vector<double> CueTimes(const std::string& path, std::string& codec, std::string& language)
{
    std::vector<double> times;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    // A file that does not open and a file without subtitles both give an empty list, with codec
    // and language left as the caller set them.
    const int index = ctx ? av_find_best_stream(ctx.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return times;
    codec = avcodec_get_name(ctx->streams[index]->codecpar->codec_id);
    if (const AVDictionaryEntry* e = av_dict_get(ctx->streams[index]->metadata, "language", nullptr, 0))
        language = e->value;
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == index)
            times.push_back(p->pts * av_q2d(ctx->streams[index]->time_base));
        // Packets of the other streams are released too, as each read hands over a new reference.
        av_packet_unref(p.get());
    }
    return times;
}

TEST_F(ConversionVobSub, AnAddedPairComesOutAsPictureSubtitlesOfMkvAndMp4)
{
    for (const char* presetId : {"mkv_h264_original", "mp4"}) {
        SCOPED_TRACE(presetId);
        const SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset(presetId);
        ASSERT_TRUE(preset);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        TranscoderModel model(1);
        model.AddItem(P("clip.mp4"), ioPath(out.path().toStdString()), "", preset);
        // The row's own analysis is awaited before the subtitles are added, and a second wait
        // follows the adding, so that the stream list is read when both are done.
        model.WaitForAnalysis();
        ASSERT_EQ(model.GetItemUids().size(), 1u);
        const std::string uid = model.GetItemUids().front();
        model.AddExternalSubtitlesForItem(uid, {P("subs.idx")});
        model.WaitForAnalysis();
        const ClientAPI::ConstStreamInfoList subtitles = model.GetItem(uid).GetSubtitleStreamList();
        ASSERT_EQ(subtitles.size(), 1u) << "the pair is offered in the row";
        model.SetSubtitlesStreamForItem(uid, subtitles.front());
        model.SelectAllItems(true);
        std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
        ASSERT_EQ(tasks.size(), 1u);
        Media::ConversionJob job = tasks.front().job;
        // The job names just the .idx; the .sub beside it is passed nowhere in this test.
        ASSERT_EQ(job.inputs.front().externalSubtitles, P("subs.idx"));
        // With both paths equal the worker writes straight to the final name, where CueTimes then
        // opens the file.
        job.temporaryOutputPath = job.outputPath;
        const WorkerResult r = RunWorker(job, out.filePath("job"));
        ASSERT_EQ(r.exitCode, 0) << r.errors << (r.lines.empty() ? "" : r.lines.back());

        std::string codec, language;
        const std::vector<double> times = CueTimes(job.outputPath.utf8string(), codec, language);
        EXPECT_EQ(codec, "dvd_subtitle");
        // The two-letter "de" of the index has to arrive as the three-letter code in both
        // containers.
        EXPECT_EQ(language, "ger");
        // The count is asserted first, since the loop indexes kCues by it. The tolerance of 0.02 s
        // is half a frame at 25 fps, and just the start times are compared.
        ASSERT_EQ(times.size(), 2u);
        for (size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], kCues[k][0], 0.02) << "cue " << k;
    }
}

} // namespace

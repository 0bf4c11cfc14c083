// Every preset of the catalogue converts a generated one-second clip through the worker, and the
// output holds what the preset promises: container, codecs, stream count, picture size, duration.
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "presets/MakeOutputSettings.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Brenic;
using namespace ConversionTest;

namespace {

using Test::Catalogue;

// Called while the parameterized tests are registered, before the fixture's SetUpTestSuite, so it
// must not depend on the clip or the temporary folder.
std::vector<std::string> PresetIds()
{
    std::vector<std::string> ids;
    for (const auto& preset : Catalogue()->GetPresets())
        ids.push_back(preset->GetId());
    return ids;
}

std::string CodecOf(const std::string& encoder)
{
    // An encoder and the codec it writes can have different names: libx264 gives h264. An encoder
    // this FFmpeg build lacks gives "?", which matches no codec.
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    return codec ? avcodec_get_name(codec->id) : std::string("?");
}

// The demuxer that reads what a muxer wrote names itself differently.
bool SameContainerFamily(const std::string& muxer, const std::string& demuxer)
{
    // A muxer missing here must be read back under its own name, and an empty entry, as for
    // image2, accepts any demuxer. For mp4 the table gives "mov,mp4", the beginning of the name
    // "mov,mp4,m4a,3gp,3g2,mj2" that FFmpeg's demuxer carries.
    static const std::map<std::string, std::string> families = {
        {"mp4", "mov,mp4"}, {"mov", "mov,mp4"}, {"ipod", "mov,mp4"}, {"3gp", "mov,mp4"}, {"3g2", "mov,mp4"},
        {"webm", "matroska"}, {"matroska", "matroska"}, {"adts", "aac"}, {"oga", "ogg"}, {"opus", "ogg"},
        {"ogv", "ogg"}, {"vob", "mpeg"}, {"dvd", "mpeg"}, {"svcd", "mpeg"}, {"vcd", "mpeg"}, {"mpeg", "mpeg"},
        {"mpegts", "mpegts"}, {"asf", "asf"}, {"asf_stream", "asf"}, {"image2", ""}, {"mp2", "mp3"},
    };
    auto it = families.find(muxer);
    const std::string expected = it != families.end() ? it->second : muxer;
    return expected.empty() || demuxer.rfind(expected, 0) == 0 || demuxer.find("," + expected) != std::string::npos ||
           demuxer.find(expected) != std::string::npos;
}

int Even(int v) { return v - (v % 2); }

// One clip, made once, serves every preset; each test writes its own output beside it, named after
// the preset id.
class CatalogueConversion : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        // The expectations in the test are worked out from this 320x240 picture, 25 pictures a
        // second and one second of length; change them together.
        s_clip = MakeClip(s_dir->path() + "/source.mkv", "320x240", 1.0, 25);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QTemporaryDir* s_dir;
    static std::string s_clip;
};

QTemporaryDir* CatalogueConversion::s_dir = nullptr;
std::string CatalogueConversion::s_clip;

} // namespace

TEST_P(CatalogueConversion, OutputHoldsWhatThePresetPromises)
{
    SP<const Conf::IPreset> preset = Catalogue()->GetPreset(GetParam());
    ASSERT_TRUE(preset);
    const Media::OutputSettings s = Conf::MakeOutputSettings(*preset);

    Media::ConversionJob job;
    job.settings = s;
    // Stream 0 is the clip's picture and 1 its sound. A preset without one of them gets -1 or an
    // empty list, and the stream counts below then expect 0.
    job.inputs.push_back(Input(s_clip, s.video.enabled ? 0 : -1, s.audio.enabled ? std::vector<int>{1} : std::vector<int>{}));
    const QString out = s_dir->path() + "/" + QString::fromStdString(GetParam()) + "." + QString::fromStdString(s.extension);
    job.outputPath = ioPath(out.toStdString());
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult result = RunWorker(job, s_dir->path() + "/" + QString::fromStdString(GetParam()) + ".job");
    ASSERT_FALSE(result.crashed) << result.errors;
    // Exit codes 0 and 1 both pass, so the DONE message is asked for as well.
    ASSERT_LE(result.exitCode, 1) << result.errors;
    ASSERT_TRUE(result.Has("DONE"));

    const FileFacts facts = Probe(out.toStdString());
    ASSERT_TRUE(facts.opened) << out.toStdString();
    EXPECT_TRUE(SameContainerFamily(s.container, facts.container)) << s.container << " read as " << facts.container;

    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), s.video.enabled ? 1 : 0);
    EXPECT_EQ(facts.Count(AVMEDIA_TYPE_AUDIO), s.audio.enabled ? 1 : 0);
    if (const StreamFacts* v = facts.First(AVMEDIA_TYPE_VIDEO)) {
        EXPECT_EQ(v->codec, CodecOf(s.video.encoder));
        int w = 320, h = 240;
        switch (s.video.sizeMode) {
        case Media::FrameSizeMode::Custom:
        case Media::FrameSizeMode::Fit:
            w = s.video.width;
            h = s.video.height;
            break;
        case Media::FrameSizeMode::UpTo:
            if (s.video.width < 320 || s.video.height < 240) {
                // The smaller ratio keeps the shape within both limits: for 176x144 it is
                // min(0.55, 0.6), so 176x132 is expected. When neither limit is below the clip's
                // size this block is skipped, as UpTo does not enlarge.
                const double k = std::min(double(s.video.width) / 320, double(s.video.height) / 240);
                w = int(320 * k);
                h = int(240 * k);
            }
            break;
        case Media::FrameSizeMode::Half: w = 160; h = 120; break;
        case Media::FrameSizeMode::Quarter: w = 80; h = 60; break;
        case Media::FrameSizeMode::Original: break;
        }
        if (s.video.evenSize) {
            EXPECT_EQ(v->width % 2, 0);
            EXPECT_EQ(v->height % 2, 0);
        }
        // Two pixels of slack allow for rounding that differs from the sums above.
        EXPECT_NEAR(v->width, s.video.evenSize ? Even(w) : w, 2);
        EXPECT_NEAR(v->height, s.video.evenSize ? Even(h) : h, 2);
    }
    if (const StreamFacts* a = facts.First(AVMEDIA_TYPE_AUDIO)) {
        EXPECT_EQ(a->codec, CodecOf(s.audio.encoder));
    }

    if (!s.singleImage && s.container != "gif" && s.container != "image2") {
        // The picture lasts the clip's second within a frame; the sound within an audio frame or
        // two (encoders pad their last frame, and some containers count their priming too).
        const StreamFacts* v = facts.First(AVMEDIA_TYPE_VIDEO);
        const StreamFacts* a = facts.First(AVMEDIA_TYPE_AUDIO);
        const std::vector<double> times = PacketTimes(out.toStdString(), AVMEDIA_TYPE_VIDEO);
        if (v && times.size() > 1) {
            // The clip's own rate applies when the preset names none. At 30000/1001, thirty
            // pictures last 1.001 s, well inside the allowed 0.034 s.
            double fps = 25;
            if (s.video.frameRate.num > 0 && s.video.frameRate.den > 0)
                fps = double(s.video.frameRate.num) / double(s.video.frameRate.den);
            // Outputs have a constant rate; AVI carries no usable presentation times, so count.
            EXPECT_NEAR(double(times.size()) / fps, 1.0, 1.0 / fps + 1e-3) << "picture duration, " << times.size()
                                                                           << " pictures";
        } else if (a && a->duration > 0) {
            // Reached for outputs with sound alone or with fewer than two pictures. An AAC frame
            // of 1024 samples at 48 kHz lasts about 21 ms, so 0.1 s leaves room for the padding.
            EXPECT_NEAR(a->duration, 1.0, 0.1) << "sound duration";
        }
    }
    // Keeps the folder from filling up with one output per preset. After a failed ASSERT the file
    // stays until the whole folder is deleted.
    QFile::remove(out);
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, CatalogueConversion, ::testing::ValuesIn(PresetIds()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // GoogleTest takes letters, digits and underscores in these names and
                             // wants them unique, so two ids that differ just in punctuation would
                             // clash. The cast keeps isalnum from receiving a negative char.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

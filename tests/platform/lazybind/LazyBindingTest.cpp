// An executable linked with lazy binding: FFmpeg's libraries are not loaded at start, the first call
// of one of their functions loads its library and reaches the real function with the caller's
// arguments (integers, pointers, structures in registers, results of each kind, from several threads at
// once), and a library that cannot be loaded is named in one error line while its functions fail as
// their callers expect.
#include "lazybind/LazyBinding.h"
#include "support/LogCapture.h"
#include "support/Mapped.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}
#include <dvdread/dvd_reader.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Brenic;

namespace {

// The index and SONAME of the library whose name starts with `stem` ("libavutil.so.").
unsigned LibraryIndex(const std::string& stem)
{
    for (unsigned i = 0; i < LazyBinding::kLibraryCount; ++i)
        if (std::string(LazyBinding::kLibraries[i]).rfind(stem, 0) == 0)
            return i;
    ADD_FAILURE() << "no library " << stem;
    return 0;
}

using Test::Mapped;

TEST(LazyBinding, TheLibrariesLoadAtTheFirstCallOfOneOfTheirFunctions)
{
    const char* avutil = LazyBinding::kLibraries[LibraryIndex("libavutil.so.")];
    const char* avcodec = LazyBinding::kLibraries[LibraryIndex("libavcodec.so.")];
    ASSERT_FALSE(LazyBinding::AnyLoaded());
    EXPECT_FALSE(Mapped(avutil)) << "the executable must not need FFmpeg to start";
    EXPECT_FALSE(Mapped(avcodec));

    EXPECT_EQ(15, av_rescale(10, 3, 2));
    EXPECT_TRUE(LazyBinding::Loaded(avutil));
    EXPECT_TRUE(Mapped(avutil));
    EXPECT_FALSE(Mapped(avcodec)) << "only the called function's library (and what it needs) loads";

    const AVCodec* encoder = avcodec_find_encoder_by_name("mpeg4");
    ASSERT_NE(nullptr, encoder);
    EXPECT_STREQ("mpeg4", avcodec_get_name(encoder->id));
    EXPECT_TRUE(LazyBinding::Loaded(avcodec));
}

TEST(LazyBinding, LibdvdreadLoadsAtTheFirstCallOfOneOfItsFunctionsToo)
{
    const char* dvdread = LazyBinding::kLibraries[LibraryIndex("libdvdread.so.")];
    EXPECT_FALSE(Mapped(dvdread)) << "the executable must not need libdvdread to start";
    // A folder that holds no DVD: the library answers without a reader.
    dvd_logger_cb quiet{[](void*, dvd_logger_level_t, const char*, va_list) {}};
    EXPECT_EQ(nullptr, DVDOpen2(nullptr, &quiet, "/nonexistent/VIDEO_TS"));
    EXPECT_TRUE(LazyBinding::Loaded(dvdread));
    EXPECT_TRUE(Mapped(dvdread));
}

TEST(LazyBinding, ArgumentsAndResultsOfEveryKindPassThroughTheStubs)
{
    // Pointers out, integers in.
    int num = 0, den = 0;
    EXPECT_EQ(1, av_reduce(&num, &den, 6, 4, 100));
    EXPECT_EQ(3, num);
    EXPECT_EQ(2, den);
    // Structures passed in registers, an enumeration, a 64-bit result.
    EXPECT_EQ(3000, av_rescale_q_rnd(90, AVRational{1, 30}, AVRational{1, 1000}, AV_ROUND_NEAR_INF));
    // A floating-point result.
    const int32_t quarterTurn[9] = {0, 1 << 16, 0, -(1 << 16), 0, 0, 0, 0, 1 << 30};
    EXPECT_DOUBLE_EQ(90.0, std::abs(av_display_rotation_get(quarterTurn)));
    // A text result and a text written into the caller's buffer.
    EXPECT_STREQ("yuv420p", av_get_pix_fmt_name(AV_PIX_FMT_YUV420P));
    char text[128] = {};
    EXPECT_EQ(0, av_strerror(AVERROR(ENOENT), text, sizeof text));
    EXPECT_NE(nullptr, std::strstr(text, "No such file"));
    void* block = av_mallocz(64);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, static_cast<unsigned char*>(block)[63]);
    av_free(block);
}

TEST(LazyBinding, FirstCallsFromSeveralThreadsAtOnceAllReachTheirFunctions)
{
    std::atomic<int> ready{0};
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    constexpr int kThreads = 8;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kThreads) {
            }
            const bool ok = std::string(av_get_sample_fmt_name(AV_SAMPLE_FMT_S16)) == "s16" &&
                            av_rescale(i, 4, 2) == 2 * i && std::string(av_get_pix_fmt_name(AV_PIX_FMT_RGB24)) == "rgb24";
            if (ok)
                ++right;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(kThreads, right.load());
}

TEST(LazyBinding, ALibraryThatCannotBeLoadedIsNamedOnceAndItsFunctionsFailCleanly)
{
    LazyBinding::ForTesting::LoadLibraryAs(LibraryIndex("libavutil.so."), "libreelsmith-absent.so.0");
    Brenic::Test::LogCapture errors(google::GLOG_ERROR);

    EXPECT_EQ(nullptr, av_malloc(16));
    EXPECT_EQ(nullptr, av_mallocz(16));
    EXPECT_EQ(-ENOSYS, av_rescale(10, 3, 2));
    EXPECT_STREQ("", av_get_pix_fmt_name(AV_PIX_FMT_YUV420P));
    EXPECT_EQ(AV_PIX_FMT_NONE, av_get_pix_fmt("yuv420p"));
    char text[128];
    std::memset(text, 'x', sizeof text);
    EXPECT_LT(av_strerror(AVERROR(ENOENT), text, sizeof text), 0);
    EXPECT_NE(nullptr, std::memchr(text, '\0', sizeof text)) << "the caller's buffer holds a text";
    EXPECT_FALSE(LazyBinding::Loaded("libreelsmith-absent.so.0"));

    const std::string log = errors.Text();
    const std::string named = "Cannot load the library libreelsmith-absent.so.0";
    const size_t first = log.find(named);
    ASSERT_NE(std::string::npos, first) << log;
    EXPECT_EQ(std::string::npos, log.find(named, first + 1)) << "one line, not one per call:\n" << log;
}

} // namespace

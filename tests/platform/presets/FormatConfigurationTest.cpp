/*
 * Checks the tables that describe containers, extension groups, group tags and hardware codecs.
 * Some answers are compared with fixed expectations, others with the FFmpeg libraries linked into
 * the test: a muxer, encoder or decoder named by a table is looked up there by that name. The
 * tests share no state and need no order, since each one calls lookups in Conf and judges what
 * comes back. Part of the outcome therefore depends on how the linked FFmpeg was built.
 */
#include "presets/ContainerInfo.h"
#include "presets/DataHelper.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/IFormatFile.h"
#include "presets/IPreset.h"

#include <algorithm>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Brenic;
using Conf::IFormatFile;

namespace {
// The comparison is exact, so "mov" does not stand for "MOV"; a list has to hold both spellings to
// satisfy a test that asks for both.
bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

TEST(FormatConfiguration, GroupsListTheirExtensionsInBothCases)
{
    const auto video = Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_VIDEO);
    const auto audio = Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_AUDIO);
    const auto images = Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_IMAGES);
    const auto dvd = Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_DVD);
    // This is a sample and not the full list: further extensions may be added to a group without
    // touching the test.
    for (const char* ext : {"mp4", "mkv", "mov", "MOV", "avi", "webm", "vob", "ifo", "ts", "m2ts", "flv", "3gp", "wmv", "mpg"})
        EXPECT_TRUE(Contains(video, ext)) << ext;
    for (const char* ext : {"mp3", "MP3", "aac", "m4a", "flac", "wav", "ogg", "opus", "wma", "ac3", "aiff"})
        EXPECT_TRUE(Contains(audio, ext)) << ext;
    for (const char* ext : {"jpg", "JPG", "jpeg", "png", "bmp", "tiff", "webp", "gif"})
        EXPECT_TRUE(Contains(images, ext)) << ext;
    // Here the whole list is compared, so the order counts too: the lower-case names come first,
    // then the same names in upper case.
    EXPECT_EQ(dvd, (std::vector<std::string>{"ifo", "vob", "IFO", "VOB"}));
    EXPECT_TRUE(Conf::GetSupportedFormatExtensions("no such group").empty());
    // No dots, no duplicates, and no extension in two input groups.
    for (const auto* list : {&video, &audio, &images}) {
        for (const std::string& ext : *list) {
            EXPECT_EQ(ext.find('.'), std::string::npos);
            // "mov" and "MOV" count as two different entries, so listing both cases does not break
            // the rule.
            EXPECT_EQ(std::count(list->begin(), list->end(), ext), 1) << ext;
        }
    }
    // "gif" is required among the images above, so a video list that also held it would fail here.
    for (const std::string& ext : video)
        EXPECT_FALSE(Contains(audio, ext) || Contains(images, ext)) << ext;
}

TEST(FormatConfiguration, ContainerKindsAndLimits)
{
    struct Case {
        const char* id;
        bool image;
        bool audio;
        long long maxAudio;
    };
    // A gif is neither an image nor an audio container here, although its extension belongs to the
    // image group. The last row asks for an unknown id, which has to give false twice and a limit
    // of 0 instead of an exception.
    for (const Case& c : {Case{"jpg", true, false, 0}, Case{"png", true, false, 0}, Case{"png_pipe", true, false, 0},
                          Case{"gif", false, false, 0}, Case{"mp4", false, false, 8}, Case{"mkv", false, false, 16},
                          Case{"mp3", false, true, 1}, Case{"flac", false, true, 1}, Case{"avi", false, false, 1},
                          Case{"nosuch", false, false, 0}}) {
        EXPECT_EQ(Conf::IsImageContainer(c.id), c.image) << c.id;
        EXPECT_EQ(Conf::IsAudioContainer(c.id), c.audio) << c.id;
        const Core::Property data = Conf::CreateDataHelper(Conf::IPreset::KEY_FORMAT, c.id)->GetDescription();
        EXPECT_EQ(data[IFormatFile::TAG_LIMITS][IFormatFile::TAG_LIMITS_AUDIO].GetInt64(), c.maxAudio) << c.id;
    }
    EXPECT_EQ(IFormatFile::FORMAT_GIF, "gif");
}

TEST(FormatConfiguration, EveryContainerHasItsMuxer)
{
    for (const Conf::ContainerInfo& c : Conf::GetContainers()) {
        // With no file name and no MIME type given, the short name alone decides the match.
        EXPECT_TRUE(av_guess_format(c.muxer.c_str(), nullptr, nullptr)) << c.id << " -> " << c.muxer;
        if (!c.subtitleEncoder.empty()) {
            EXPECT_TRUE(avcodec_find_encoder_by_name(c.subtitleEncoder.c_str())) << c.subtitleEncoder;
        }
        // Addresses are compared, so FindContainer must point into the same table that
        // GetContainers returns. Two entries with one id would fail, as one lookup cannot give
        // both addresses.
        EXPECT_EQ(Conf::FindContainer(c.id), &c);
    }
}

TEST(FormatConfiguration, GroupTagTests)
{
    EXPECT_TRUE(Conf::IsFormatGroupTag("format_mp4"));
    EXPECT_TRUE(Conf::IsFormatGroupTag("format_image_jpg"));
    EXPECT_FALSE(Conf::IsFormatGroupTag("Format_mp4"));
    EXPECT_TRUE(Conf::IsDeviceGroupTag("device_tv"));
    EXPECT_FALSE(Conf::IsDeviceGroupTag("format_mp4"));
    EXPECT_FALSE(Conf::IsDeviceGroupTag(Conf::IPreset::KEY_DEFAULT_PRESET));
}

TEST(FormatConfiguration, AcceleratedCodecsAreThoseFFmpegOffers)
{
    using V = Conf::IFormatCodecVideo;
    for (auto type : {V::ACCELERATOR_NVIDIA, V::ACCELERATOR_NVIDIA_DECODER, V::ACCELERATOR_INTEL_HW, V::ACCELERATOR_INTEL_SW}) {
        // The vectors start with an entry of their own to show that the calls replace the contents
        // and do not append to them.
        std::vector<std::string> encoders{"stale"}, decoders{"stale"};
        V::GetAcceleratedEncoderCodecs(type, encoders);
        V::GetAcceleratedDecoderCodecs(type, decoders);
        for (const std::string& codec : encoders) {
            const std::string impl = V::GetAcceleratedEncoder(type, codec);
            const AVCodec* found = avcodec_find_encoder_by_name(impl.c_str());
            ASSERT_TRUE(found) << codec;
            // The listed name is the codec's and not the encoder's: for "h264" the lookup may give
            // "h264_nvenc", whose id leads back to "h264".
            EXPECT_EQ(codec, avcodec_get_name(found->id));
        }
        for (const std::string& codec : decoders)
            EXPECT_TRUE(avcodec_find_decoder_by_name(V::GetAcceleratedDecoder(type, codec).c_str())) << codec;
        EXPECT_FALSE(Contains(encoders, "stale"));
        EXPECT_FALSE(Contains(decoders, "stale"));
        // These two kinds must offer no encoder at all, whatever FFmpeg has compiled in.
        if (type == V::ACCELERATOR_NVIDIA_DECODER || type == V::ACCELERATOR_INTEL_SW) {
            EXPECT_TRUE(encoders.empty());
        }
    }
    // Debian's FFmpeg has the NVENC and Quick Sync H.264 encoders compiled in.
    if (avcodec_find_encoder_by_name("h264_nvenc")) {
        EXPECT_EQ(V::GetAcceleratedEncoder(V::ACCELERATOR_NVIDIA, "h264"), "h264_nvenc");
    }
    if (avcodec_find_encoder_by_name("h264_qsv")) {
        EXPECT_EQ(V::GetAcceleratedEncoder(V::ACCELERATOR_INTEL_HW, "h264"), "h264_qsv");
    }
    // An unknown codec gives an empty name, which callers have to test for before they look up an
    // encoder.
    EXPECT_EQ(V::GetAcceleratedEncoder(V::ACCELERATOR_NVIDIA, "nosuch"), "");
}

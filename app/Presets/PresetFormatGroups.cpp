/*
 * Both checks run one shared prefix test over two fixed lists; no entry of either list begins an
 * entry of the other, so a tag is never both video and audio.
 */
#include "Presets/PresetFormatGroups.h"

#include <algorithm>
#include <array>

namespace Brenic {

namespace {

// The size must equal the number of entries: a larger one would leave null pointers, which rfind
// cannot take.
const std::array<const char*, 21> VIDEO_PREFIXES = {
    "format_general_video", "format_dvd_video",     "format_hd_video",
    "format_4k_video",      "format_upscale",       "format_html5_video",
    "format_online_video",  "format_web_compatible_video", "format_3gpp__gsm",
    "format_3gpp2__cdma",   "format_avi",           "format_flv__flash_video",
    "format_m2ts__mpeg2_ts", "format_mkv",          "format_mov__quicktime",
    "format_mp4",           "format_mpeg_1_2",      "format_ogv",
    "format_swf",           "format_webm_vp8",      "format_wmv",
};

const std::array<const char*, 8> AUDIO_PREFIXES = {
    "format_general_audio", "format_aac", "format_m4a", "format_flac",
    "format_mp3",           "format_ogg", "format_wav", "format_wma",
};

template <size_t N>
bool HasPrefix(const std::string& tag, const std::array<const char*, N>& prefixes)
{
    // Searching back from position 0 can match only at the start: "format_mp4_x" matches
    // "format_mp4", an empty tag nothing.
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* prefix) { return tag.rfind(prefix, 0) == 0; });
}

} // namespace

bool isVideoFormat(const std::string& tag)
{
    return HasPrefix(tag, VIDEO_PREFIXES);
}

bool isAudioFormat(const std::string& tag)
{
    // "format_m4a" passes here, "format_mp4" does not.
    return HasPrefix(tag, AUDIO_PREFIXES);
}

} // namespace Brenic

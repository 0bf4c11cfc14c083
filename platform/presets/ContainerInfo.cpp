/*
 * Holds the fixed table of output containers and finds a row by its id. The table is built on the
 * first call and is constant afterwards, so the pointers FindContainer hands out stay valid while
 * the program runs and must not be deleted. Stream limits and kinds used by the codec choices, the
 * format descriptions and the image and audio tests come from these rows.
 */
#include "presets/ContainerInfo.h"

namespace Brenic {
namespace Conf {

const std::vector<ContainerInfo>& GetContainers()
{
    using K = ContainerInfo::Kind;
    // Values are matched to ContainerInfo's fields by position, so a new row must keep that order.
    // Ids must differ, as a lookup stops at the first match. Muxers may repeat: "wmv" and "wma"
    // both use "asf", so a muxer name does not identify a row. "gif" counts as Video, which puts
    // it with the moving pictures.
    static const std::vector<ContainerInfo> containers = {
        // id      name            muxer       ext     kind      video audio subs  subtitle encoder
        {"mp4", "MP4", "mp4", "mp4", K::Video, 1, 8, 1, "mov_text"},
        {"m4v", "M4V", "mp4", "m4v", K::Video, 1, 8, 1, "mov_text"},
        {"mkv", "MKV", "matroska", "mkv", K::Video, 1, 16, 1, "srt"},
        {"webm", "WebM", "webm", "webm", K::Video, 1, 8, 1, "webvtt"},
        {"mov", "MOV", "mov", "mov", K::Video, 1, 8, 1, "mov_text"},
        {"avi", "AVI", "avi", "avi", K::Video, 1, 1, 0, ""},
        {"mpg", "MPEG", "mpeg", "mpg", K::Video, 1, 1, 0, ""},
        {"vob", "DVD", "dvd", "vob", K::Video, 1, 8, 0, ""},
        {"ts", "TS", "mpegts", "ts", K::Video, 1, 8, 0, ""},
        {"m2ts", "M2TS", "mpegts", "m2ts", K::Video, 1, 8, 0, ""},
        {"flv", "FLV", "flv", "flv", K::Video, 1, 1, 0, ""},
        {"swf", "SWF", "swf", "swf", K::Video, 1, 1, 0, ""},
        {"3gp", "3GP", "3gp", "3gp", K::Video, 1, 1, 0, ""},
        {"3g2", "3G2", "3g2", "3g2", K::Video, 1, 1, 0, ""},
        {"ogv", "OGV", "ogg", "ogv", K::Video, 1, 1, 0, ""},
        {"wmv", "WMV", "asf", "wmv", K::Video, 1, 1, 0, ""},
        {"gif", "GIF", "gif", "gif", K::Video, 1, 0, 0, ""},
        {"mp3", "MP3", "mp3", "mp3", K::Audio, 0, 1, 0, ""},
        {"aac", "AAC", "adts", "aac", K::Audio, 0, 1, 0, ""},
        {"m4a", "M4A", "ipod", "m4a", K::Audio, 0, 1, 0, ""},
        {"flac", "FLAC", "flac", "flac", K::Audio, 0, 1, 0, ""},
        {"wav", "WAV", "wav", "wav", K::Audio, 0, 1, 0, ""},
        {"ogg", "OGG", "ogg", "ogg", K::Audio, 0, 1, 0, ""},
        {"opus", "Opus", "opus", "opus", K::Audio, 0, 1, 0, ""},
        {"ac3", "AC3", "ac3", "ac3", K::Audio, 0, 1, 0, ""},
        {"wma", "WMA", "asf", "wma", K::Audio, 0, 1, 0, ""},
        {"aiff", "AIFF", "aiff", "aiff", K::Audio, 0, 1, 0, ""},
        {"mka", "MKA", "matroska", "mka", K::Audio, 0, 16, 0, ""},
        {"mp2", "MP2", "mp2", "mp2", K::Audio, 0, 1, 0, ""},
        {"jpg", "JPG", "image2", "jpg", K::Image, 1, 0, 0, ""},
        {"png", "PNG", "image2", "png", K::Image, 1, 0, 0, ""},
        {"bmp", "BMP", "image2", "bmp", K::Image, 1, 0, 0, ""},
        {"tiff", "TIFF", "image2", "tiff", K::Image, 1, 0, 0, ""},
        {"webp", "WebP", "image2", "webp", K::Image, 1, 0, 0, ""},
    };
    return containers;
}

// The comparison is exact and case-sensitive: "mp4" is found, "MP4" gives null.
const ContainerInfo* FindContainer(const std::string& id)
{
    // Iterates by reference, because the address of a loop copy would dangle after the return.
    for (const ContainerInfo& c : GetContainers())
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace Conf
} // namespace Brenic

/*
 * Answers questions about file extensions, container ids and preset tags from fixed lists.
 * Extension groups come from static lower-case lists, to which the upper-case forms are added on
 * request. The image and audio tests rely on the container table, and the image test also knows
 * probed format names. Tags are told apart by prefix alone.
 */
#include "presets/FormatConfiguration.h"

#include "presets/ContainerInfo.h"
#include "presets/IFormatFile.h"
#include "presets/IPreset.h"

#include <algorithm>
#include <cctype>

namespace Brenic {
namespace Conf {

namespace {

// The lists are static, including the empty one for unknown groups, so the returned reference
// stays valid. Groups may overlap: "vob" and "ifo" are in both the video and the DVD list.
const std::vector<std::string>& LowerCaseExtensions(const std::string& group)
{
    static const std::vector<std::string> video = {
        "mp4", "m4v", "mkv", "webm", "mov", "qt", "avi", "divx", "xvid", "wmv", "asf", "flv", "f4v",
        "swf", "3gp", "3g2", "mpg", "mpeg", "m1v", "m2v", "mpe", "vob", "ifo", "ts", "m2ts", "mts",
        "m2t", "tp", "ogv", "ogm", "rm", "rmvb", "dv", "mxf", "nut", "y4m", "mjpeg", "h264", "hevc"};
    static const std::vector<std::string> audio = {
        "mp3", "aac", "m4a", "m4b", "flac", "wav", "wave", "aif", "aiff", "aifc", "ogg", "oga",
        "opus", "wma", "ac3", "eac3", "dts", "amr", "mka", "mp2", "mpa", "ape", "wv", "tta",
        "au", "caf", "ra", "spx"};
    static const std::vector<std::string> images = {
        "jpg", "jpeg", "png", "bmp", "tif", "tiff", "webp", "gif", "tga", "ppm", "pgm", "pbm",
        "dpx", "exr", "jp2", "pcx", "sgi"};
    static const std::vector<std::string> dvd = {"ifo", "vob"};
    static const std::vector<std::string> none;
    if (group == IFormatFile::GROUP_ALL_VIDEO)
        return video;
    if (group == IFormatFile::GROUP_ALL_AUDIO)
        return audio;
    if (group == IFormatFile::GROUP_ALL_IMAGES)
        return images;
    if (group == IFormatFile::GROUP_DVD)
        return dvd;
    return none;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix simply compares unequal, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::vector<std::string> GetSupportedFormatExtensions(const std::string& group)
{
    const std::vector<std::string>& lower = LowerCaseExtensions(group);
    std::vector<std::string> result = lower;
    // Each extension is taken by value because it is changed in place: for the DVD group the
    // result is ifo, vob, IFO, VOB. Mixed case such as "Mov" is not produced.
    for (std::string ext : lower) {
        // The unsigned char parameter matters, since std::toupper is undefined for negative values
        // other than EOF.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        result.push_back(ext);
    }
    return result;
}

std::string GetFormatExtentionTip(const std::string&)
{
    return std::string();
}

bool IsImageContainer(const std::string& id)
{
    // The container table has the last word on ids it knows: "gif" is a video container there and
    // gives false, while the probed "gif_pipe" gives true.
    if (const ContainerInfo* c = FindContainer(id))
        return c->kind == ContainerInfo::Image;
    // Probed format ids of still pictures ("image2", "png_pipe", "jpeg_pipe", "webp_pipe").
    static const std::vector<std::string> probed = {"image2", "jpeg", "jpeg_pipe", "png_pipe", "bmp_pipe",
                                                     "tiff_pipe", "webp_pipe", "gif_pipe", "tga", "ppm_pipe",
                                                     "pgm_pipe", "pbm_pipe", "dpx_pipe", "exr_pipe", "j2k_pipe",
                                                     "pcx_pipe", "sgi_pipe"};
    return std::find(probed.begin(), probed.end(), id) != probed.end();
}

// False also covers image containers and unknown ids, so it does not mean that the container holds
// video.
bool IsAudioContainer(const std::string& id)
{
    const ContainerInfo* c = FindContainer(id);
    return c && c->kind == ContainerInfo::Audio;
}

bool IsFormatGroupTag(const std::string& tag)
{
    return StartsWith(tag, IPreset::FORMAT_TAG_PREFIX);
}

bool IsDeviceGroupTag(const std::string& tag)
{
    return StartsWith(tag, IPreset::DEVICE_TAG_PREFIX);
}

} // namespace Conf
} // namespace Brenic

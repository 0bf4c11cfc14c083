/*
 * Turns one file into a description of its container and streams, or a reason why it cannot be
 * used. A file first passes cheap file-system checks, then is opened by libavformat, and each
 * video, audio or subtitle stream is described by a common part that a function for its kind
 * completes. A media file with a decodable stream then gets its thumbnail and a loudness check,
 * both read from the same open context. A subtitle file takes the shorter path: the same checks
 * and opening, but just its subtitle streams are kept.
 */
#include "media/MediaProbe.h"

#include "media/AudioLevel.h"
#include "media/FormatHandles.h"

#include "media/MediaDuration.h"
#include "media/MediaInfoKeys.h"
#include "media/SafeInput.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace Brenic {
namespace Media {

using namespace ClientAPI;
namespace fs = std::filesystem;

namespace {

// Converts a time in units of tb to microseconds, with 0 for unknown: 180000 at 1/90000 gives
// 2000000. Zero and negative times also count as unknown, so this suits durations, not timestamps.
int64_t ToMicroseconds(int64_t ts, AVRational tb)
{
    if (ts == AV_NOPTS_VALUE || ts <= 0)
        return 0;
    return av_rescale_q(ts, tb, AVRational{1, AV_TIME_BASE});
}

// Collects the tags a stream carries. A tag the dictionary lacks gets no child at all, so readers
// must cope with its absence.
Core::Property MakeMetadata(const AVDictionary* dict, int rotation, bool video)
{
    Core::Property meta(Keys::METADATA);
    for (const char* key : {Keys::LANGUAGE, Keys::TITLE, Keys::AUTHOR}) {
        // Without flags av_dict_get ignores case, so a "TITLE" tag is found as well.
        if (const AVDictionaryEntry* e = av_dict_get(dict, key, nullptr, 0))
            meta.SetChildT(key, std::string(e->value));
    }
    // Written for video even when it is 0, and left out for other streams.
    if (video)
        meta.SetChildT(Keys::ROTATE, std::to_string(rotation));
    return meta;
}

// Clockwise degrees the picture must be turned for display; 0 when the stream has no usable
// display matrix.
int StreamRotation(const AVStream* st)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix is nine 32-bit numbers, 36 bytes; shorter side data would be read past its
    // end.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // FFmpeg answers NaN for a matrix that cannot be inverted, and lround of NaN has no defined
    // result.
    if (std::isnan(angle))
        return 0;
    return RotationFromDisplayAngle(angle);
}

// The part shared by all stream kinds. The DescribeVideo, DescribeAudio and DescribeSubtitle
// functions take the result by value, add their own children and move it into the stream object.
Core::Property DescribeCommon(const AVStream* st, MediaType type)
{
    const AVCodecParameters* par = st->codecpar;
    Core::Property info("stream");
    const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
    // A codec without a descriptor still gets a text, because avcodec_get_name never returns null.
    info.SetChildT(Keys::CODEC_ID, std::string(desc ? desc->name : avcodec_get_name(par->codec_id)));
    info.SetChildT(Keys::CODEC_NAME, std::string(desc && desc->long_name ? desc->long_name : ""));
    info.SetChildT(Keys::MEDIA_TYPE, int(type));
    info.SetChildT(Keys::INDEX, st->index);
    info.SetChildT(Keys::STREAM_ID, st->id);
    info.SetChildT(Keys::BITRATE, (long long)std::max<int64_t>(par->bit_rate, 0));
    info.SetChildT(Keys::DURATION, (long long)ToMicroseconds(st->duration, st->time_base));
    info.SetChildT(Keys::MAIN_STREAM, (st->disposition & AV_DISPOSITION_DEFAULT) != 0);
    return info;
}

SP<const StreamInfoBase> DescribeVideo(const ioPath& path, const AVStream* st, Core::Property info)
{
    const AVCodecParameters* par = st->codecpar;
    const int rotation = StreamRotation(st);
    info.SetChildT(Keys::WIDTH, par->width);
    info.SetChildT(Keys::HEIGHT, par->height);
    // The codec parameters' pixel aspect goes before the container's; when neither is usable,
    // pixels are taken as square.
    AVRational sar = par->sample_aspect_ratio.num > 0 ? par->sample_aspect_ratio : st->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0)
        sar = AVRational{1, 1};
    info.SetChildT(Keys::SAMPLE_ASPECT, Core::Ratio{sar.num, sar.den});
    AVRational dar{0, 1};
    // Display aspect is the picture size times the pixel aspect, reduced: 720x576 with 16:15
    // pixels gives 11520:8640, so 4:3. The products are 64-bit because large sizes could overflow
    // an int. Without a size it stays 0:1.
    if (par->width > 0 && par->height > 0)
        av_reduce(&dar.num, &dar.den, int64_t(par->width) * sar.num, int64_t(par->height) * sar.den, 1 << 30);
    info.SetChildT(Keys::DISPLAY_ASPECT, Core::Ratio{dar.num, dar.den});
    info.SetChildT(Keys::ASPECTX, dar.num);
    info.SetChildT(Keys::ASPECTY, dar.den);
    // The average rate is preferred; r_frame_rate stands in when the average is unknown. A zero
    // denominator becomes 1, so an unknown rate of 0/0 is stored as 0/1.
    AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    info.SetChildT(Keys::FPS, Core::Ratio{fps.num, fps.den ? fps.den : 1});
    const AVPixFmtDescriptor* pix = av_pix_fmt_desc_get(AVPixelFormat(par->format));
    info.SetChildT(Keys::PIXEL_FORMAT, std::string(pix ? pix->name : ""));
    int depth = par->bits_per_raw_sample;
    // Many codecs leave the raw sample depth unset; the first component's depth then serves, such
    // as 10 for yuv420p10.
    if (depth <= 0 && pix)
        depth = pix->comp[0].depth;
    info.SetChildT(Keys::BIT_DEPTH, depth);
    info.SetChildT(Keys::ATTACHED_PICTURE, (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0);
    info.SetChild(MakeMetadata(st->metadata, rotation, true));
    return MakeSP<StreamInfoVideo>(path, st->index, ToMicroseconds(st->duration, st->time_base), std::move(info));
}

SP<const StreamInfoBase> DescribeAudio(const ioPath& path, const AVStream* st, Core::Property info)
{
    const AVCodecParameters* par = st->codecpar;
    info.SetChildT(Keys::SAMPLE_RATE, par->sample_rate);
    info.SetChildT(Keys::CHANNELS, par->ch_layout.nb_channels);
    char layout[128] = {0};
    // A layout FFmpeg cannot describe is stored as an empty text; the channel count above still
    // tells how many there are.
    if (av_channel_layout_describe(&par->ch_layout, layout, sizeof(layout)) < 0)
        layout[0] = 0;
    info.SetChildT(Keys::LAYOUT, std::string(layout));
    const char* fmt = av_get_sample_fmt_name(AVSampleFormat(par->format));
    info.SetChildT(Keys::SAMPLE_FORMAT, std::string(fmt ? fmt : ""));
    int depth = par->bits_per_raw_sample;
    // Falls back to the coded sample size, which may be 0 as well; 0 then means unknown.
    if (depth <= 0)
        depth = par->bits_per_coded_sample;
    info.SetChildT(Keys::BIT_DEPTH, depth);
    info.SetChild(MakeMetadata(st->metadata, 0, false));
    return MakeSP<StreamInfoAudio>(path, st->index, ToMicroseconds(st->duration, st->time_base), std::move(info));
}

// external tells a stream from a separate subtitle file (ProbeSubtitleFile) from one inside the
// media file.
SP<const StreamInfoBase> DescribeSubtitle(const ioPath& path, const AVStream* st, Core::Property info, bool external)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(st->codecpar->codec_id);
    // Text or pictures is decided by the codec's properties; a codec without a descriptor counts
    // as not text.
    info.SetChildT(Keys::TEXT_SUBTITLE, desc && (desc->props & AV_CODEC_PROP_TEXT_SUB) != 0);
    info.SetChild(MakeMetadata(st->metadata, 0, false));
    return MakeSP<StreamInfoSubtt>(path, st->index, ToMicroseconds(st->duration, st->time_base), std::move(info),
                                   external);
}

// Whether a stream makes its file usable: FFmpeg has a decoder for it and its basic parameters are
// known. Nothing is decoded here.
bool IsDecodable(const AVStream* st)
{
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(par->codec_id))
        return false;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO)
        return par->width > 0 && par->height > 0;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO)
        return par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
    // Subtitles and data do not count, so a file holding nothing else is reported as DAMAGED by
    // ProbeMediaFile.
    return false;
}

// The stream the thumbnail comes from: the best real video stream, else a cover picture.
int ThumbnailStream(AVFormatContext* ctx)
{
    int cover = -1;
    int best = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best >= 0 && !(ctx->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    // Reached when FFmpeg found no video stream or picked a cover picture. The first decodable
    // real video still wins over a cover, whatever their order.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !IsDecodable(st))
            continue;
        if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
        // Keeps the first cover; the search goes on in case real video follows. With neither, the
        // result is -1.
        if (cover < 0)
            cover = int(i);
    }
    return cover;
}

// Checks that fail before FFmpeg is asked; empty when the file may be opened.
std::string PreCheck(const ioPath& path, uint64_t& size)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path.native(), ec);
    if (ec || !fs::exists(st))
        return "No such file";
    if (fs::is_directory(st))
        return "Is a directory";
    // Pipes, sockets and devices stop here, before an open that could block.
    if (!fs::is_regular_file(st))
        return "Not a regular file";
    size = fs::file_size(path.native(), ec);
    if (ec)
        return ec.message();
    if (size == 0)
        return "The file is empty";
    // Comes last, and errno is read at once, before another call can change it.
    if (::access(path.native().c_str(), R_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

} // namespace

int RotationFromDisplayAngle(double counterClockwiseDegrees)
{
    // The sign turns counter-clockwise into clockwise. C++ keeps the sign in a remainder, so 360
    // is added before the second one: 90 gives -90, then 270; -90 gives 90.
    const long deg = -std::lround(counterClockwiseDegrees);
    return int(((deg % 360) + 360) % 360);
}

ProbeResult ProbeMediaFile(const ioPath& path, const ThumbnailParams& params, bool withThumbnail)
{
    ProbeResult result;
    uint64_t size = 0;
    // The outcome starts as CANNOT_OPEN, so the early returns need to set just the reason.
    result.reason = PreCheck(path, size);
    if (!result.reason.empty())
        return result;

    std::string error;
    const InputFormatPtr input = OpenSafeInput(path, error);
    AVFormatContext* const ctx = input.get();
    if (!ctx) {
        result.reason = error;
        return result;
    }
    auto info = MakeSP<MediaSourceInfo>(path);
    info->SetFormat(ctx->iformat->name, ctx->iformat->long_name ? ctx->iformat->long_name : "");
    info->SetFileSize(size);
    info->SetFileDuration(MediaDuration(ctx, path));
    // A duration libavformat guessed from an assumed bit rate gives that bit rate back: with the
    // duration found by reading the packets, the file's size tells the real one.
    int64_t measuredBitrate = 0;
    // Bits times a million over microseconds: 1000000 bytes lasting 8000000 microseconds give
    // 1000000 bit/s. av_rescale keeps the intermediate product from overflowing.
    if (IsDurationEstimated(ctx) && info->GetFileDuration() > 0 && !IsStillPictureFormat(ctx))
        measuredBitrate = av_rescale(int64_t(size) * 8, AV_TIME_BASE, info->GetFileDuration());
    info->SetBitrate(measuredBitrate > 0 ? measuredBitrate : ctx->bit_rate);

    bool decodable = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        // The one stream of an elementary-stream file has the file's measured bit rate.
        auto common = [&](MediaType kind) {
            Core::Property described = DescribeCommon(st, kind);
            if (measuredBitrate > 0 && ctx->nb_streams == 1)
                described.SetChildT(Keys::BITRATE, (long long)measuredBitrate);
            return described;
        };
        if (type == AVMEDIA_TYPE_VIDEO) {
            info->AddStream(DescribeVideo(path, st, common(MEDIA_TYPE_VIDEO)));
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            info->AddStream(DescribeAudio(path, st, common(MEDIA_TYPE_AUDIO)));
        } else if (type == AVMEDIA_TYPE_SUBTITLE) {
            info->AddStream(DescribeSubtitle(path, st, DescribeCommon(st, MEDIA_TYPE_SUBTITLE), false));
        }
        // One decodable stream is enough for the whole file.
        decodable = decodable || IsDecodable(st);
    }
    // A file that is only a picture has no duration of its own.
    if (info->GetFileDuration() == 0) {
        // The longest stream's duration is taken; it stays 0 when none is known.
        for (const auto& s : info->GetStreams())
            info->SetFileDuration(std::max(info->GetFileDuration(), s->GetDuration()));
    }

    if (!decodable) {
        result.outcome = ProbeOutcome::DAMAGED;
        result.reason = ctx->nb_streams ? "No stream of the file can be decoded" : "The file holds no streams";
        result.info = info;
        return result;
    }

    // Without a thumbnail the rest of the probe still runs, the loudness check included. A
    // thumbnail that cannot be made leaves the outcome OK, just without a preview.
    if (withThumbnail) {
        const int thumbStream = ThumbnailStream(ctx);
        if (thumbStream >= 0) {
            const int rotation = StreamRotation(ctx->streams[thumbStream]);
            Thumbnail thumb = MakeThumbnail(ctx, thumbStream, rotation, info->GetFileDuration(), params);
            if (thumb.IsValid())
                info->SetPreview(std::move(thumb.rgba), thumb.width, thumb.height, thumb.linesize);
        }
    }
    const int audioStream = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    double peakDb = 0;
    // LOW_VOLUME is set to true or false when a peak was measured; with no audio or a failed
    // measurement the child is not written.
    if (audioStream >= 0 && MeasurePeakDb(ctx, audioStream, LEVEL_WINDOW_US, peakDb))
        info->GetSourceFormat().SetChildT(MediaSourceInfo::LOW_VOLUME, peakDb < LOW_VOLUME_PEAK_DB);
    result.outcome = ProbeOutcome::OK;
    result.info = info;
    return result;
}

// An empty list comes with the reason in error. Media files are accepted too: their subtitle
// streams are listed and the other kinds skipped.
ConstStreamInfoList ProbeSubtitleFile(const ioPath& path, std::string& error)
{
    ConstStreamInfoList out;
    uint64_t size = 0;
    error = PreCheck(path, size);
    if (!error.empty())
        return out;
    const InputFormatPtr input = OpenSafeInput(path, error);
    AVFormatContext* const ctx = input.get();
    if (!ctx)
        return out;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            out.push_back(DescribeSubtitle(path, st, DescribeCommon(st, MEDIA_TYPE_SUBTITLE), true));
    }
    if (out.empty())
        error = "The file holds no subtitles";
    return out;
}

} // namespace Media
} // namespace Brenic

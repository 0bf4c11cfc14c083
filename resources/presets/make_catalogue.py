#!/usr/bin/env python3
"""Writes the standard preset catalogue: one JSON file per group (Core::PropertySerializer text,
root "presetFile"). Run it from this folder after changing a table below; the files are kept in
the tree so that the program never needs Python."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Frame sizes users know, and their width x height.
SIZES = {"4k": (3840, 2160), "1080p": (1920, 1080), "720p": (1280, 720), "480p": (854, 480)}
SIZE_NAMES = {"original": "Same as source", "4k": "4K", "1080p": "1080p", "720p": "720p", "480p": "480p"}


def resize(size, mode="upTo"):
    if size == "original":
        return {"IResize": {"frameSizeMode": "Original"}}
    w, h = SIZES[size] if isinstance(size, str) else size
    return {"IResize": {"frameSizeMode": "Custom", "mode": mode, "width": w, "height": h}}


def video(codec_id, encoder, size="original", mode="upTo", quality=None, bitrate=None, preset=None,
          pix="yuv420p", options=None, fps=None):
    codec = {"codecId": codec_id, "encoder": encoder}
    if bitrate is not None:
        codec["bitrateMode"] = "cbr"
        codec["bitrate"] = bitrate
    elif quality is not None:
        codec["bitrateMode"] = "quality"
        codec["quality"] = quality
    if preset is not None:
        codec["encoderPreset"] = preset
    if pix:
        codec["pixelFormat"] = pix
    if options:
        codec["options"] = options
    stream = {"type": "video", "videoCodec": codec, "IFilterResize": resize(size, mode)}
    if fps is not None:
        num, den = fps if isinstance(fps, tuple) else (fps, 1)
        stream["IFilterFrameRate"] = {"frameRate": {"@ratio": [num, den]}}
    return stream


def audio(codec_id, encoder, bitrate=None, rate=-1, layout="stereo", options=None):
    codec = {"codecId": codec_id, "encoder": encoder}
    if bitrate is not None:
        codec["bitrateMode"] = "cbr"
        codec["bitrate"] = bitrate
    if options:
        codec["options"] = options
    return {"type": "audio", "audioCodec": codec,
            "IFilterResample": {"IResample": {"sampleRate": rate, "layout": layout}}}


# Encoders with the speed and quality a desktop user accepts.
def h264(size="original", mode="upTo", crf=23, **kw):
    return video("h264", "libx264", size, mode, quality=crf, preset="medium", **kw)


def h265(size="original", mode="upTo", crf=28, **kw):
    return video("hevc", "libx265", size, mode, quality=crf, preset="medium", **kw)


def vp9(size="original", mode="upTo", crf=32):
    return video("vp9", "libvpx-vp9", size, mode, quality=crf,
                 options={"b": "0", "deadline": "good", "cpu-used": "4", "row-mt": "1"})


def vp8(size="original", mode="upTo", bitrate=2000000):
    return video("vp8", "libvpx", size, mode, bitrate=bitrate, options={"deadline": "good", "cpu-used": "4"})


def av1(size="original", mode="upTo", crf=35):
    return video("av1", "libsvtav1", size, mode, quality=crf, preset="8")


def aac(bitrate=160000, rate=48000, layout="stereo"):
    return audio("aac", "aac", bitrate, rate, layout)


def mp3(bitrate=192000, rate=44100, layout="stereo"):
    return audio("mp3", "libmp3lame", bitrate, rate, layout)


def opus(bitrate=128000, layout="stereo"):
    return audio("opus", "libopus", bitrate, 48000, layout)


def vorbis(bitrate=160000, rate=48000):
    return audio("vorbis", "libvorbis", bitrate, rate, "stereo")


def ac3(bitrate=384000, rate=48000, layout="unknown"):
    return audio("ac3", "ac3", bitrate, rate, layout)


def preset(pid, name, tags, container, streams):
    return {"id": pid, "name": name, "tags": tags, "format": {"container": container, "streams": streams}}


# Bitrates for the codecs that are driven by bitrate, per size.
LEGACY_RATE = {"original": 5000000, "4k": 20000000, "1080p": 8000000, "720p": 4000000, "480p": 2000000}
SIZE_ORDER = ["original", "4k", "1080p", "720p", "480p"]


def sized(prefix, label, tags, container, make_video, make_audio, sizes=SIZE_ORDER, default_for=()):
    out = []
    for s in sizes:
        pid = prefix + "_" + s
        t = list(tags) + (["default_preset"] if s in default_for else [])
        out.append(preset(pid, label + " " + SIZE_NAMES[s], t, container, [make_video(s), make_audio()]))
    return out


# Presets also offered in the "Common video" group.
COMMON_VIDEO = {"mkv_h264_original", "mov_h264_original", "avi_mpeg4_original", "wmv_original", "webm_vp9_original"}


def video_presets():
    presets = []
    # MP4: the start-up fallback "mp4" is H.264 at the source size.
    presets.append(preset("mp4", "MP4 H.264 Same as source", ["format_mp4", "format_general_video", "default_preset"],
                          "mp4", [h264(), aac()]))
    presets += sized("mp4_h264", "MP4 H.264", ["format_mp4"], "mp4", h264, aac, SIZE_ORDER[1:], ("1080p",))
    presets += sized("mp4_h265", "MP4 H.265", ["format_mp4"], "mp4", h265, aac, default_for=("1080p",))
    presets.append(preset("mp4_av1_1080p", "MP4 AV1 1080p", ["format_mp4"], "mp4", [av1("1080p"), aac()]))
    # MKV
    presets += sized("mkv_h264", "MKV H.264", ["format_mkv"], "mkv", h264, lambda: ac3(384000),
                     default_for=("original",))
    presets += sized("mkv_h265", "MKV H.265", ["format_mkv"], "mkv", h265, lambda: ac3(384000))
    presets.append(preset("mkv_av1_1080p", "MKV AV1 1080p", ["format_mkv"], "mkv", [av1("1080p"), opus()]))
    presets.append(preset("mkv_vp9_1080p", "MKV VP9 1080p", ["format_mkv"], "mkv", [vp9("1080p"), opus()]))
    # WebM
    presets += sized("webm_vp9", "WebM VP9", ["format_webm_vp8", "format_html5_video"], "webm", vp9, opus,
                     default_for=("original",))
    presets += sized("webm_av1", "WebM AV1", ["format_webm_vp8"], "webm", av1, opus,
                     ["original", "1080p", "720p"])
    presets += sized("webm_vp8", "WebM VP8", ["format_webm_vp8"], "webm",
                     lambda s: vp8(s, bitrate=LEGACY_RATE[s] // 2), vorbis, ["720p", "480p"])
    # MOV
    presets += sized("mov_h264", "MOV H.264", ["format_mov__quicktime"], "mov", h264, aac, default_for=("original",))
    presets.append(preset("mov_prores_original", "MOV ProRes 422 Same as source", ["format_mov__quicktime"], "mov",
                          [video("prores", "prores_ks", "original", pix="yuv422p10le", options={"profile": "2"}),
                           audio("pcm_s16le", "pcm_s16le", None, 48000, "stereo")]))
    # AVI: MPEG-4 part 2 with MP3, the widely played pairing.
    presets += sized("avi_mpeg4", "AVI MPEG-4", ["format_avi"], "avi",
                     lambda s: video("mpeg4", "mpeg4", s, bitrate=LEGACY_RATE[s]),
                     lambda: mp3(192000), default_for=("original",))
    presets.append(preset("avi_h264_original", "AVI H.264 Same as source", ["format_avi"], "avi", [h264(), mp3()]))
    # MPEG-1 / MPEG-2 (standard frame rates only: fixed where the format needs them)
    presets.append(preset("mpeg1_vcd_pal", "MPEG-1 VCD PAL", ["format_mpeg_1_2"], "mpg",
                          [video("mpeg1video", "mpeg1video", (352, 288), "smartFit", bitrate=1150000, fps=25),
                           audio("mp2", "mp2", 224000, 44100, "stereo")]))
    presets.append(preset("mpeg1_vcd_ntsc", "MPEG-1 VCD NTSC", ["format_mpeg_1_2"], "mpg",
                          [video("mpeg1video", "mpeg1video", (352, 240), "smartFit", bitrate=1150000, fps=(30000, 1001)),
                           audio("mp2", "mp2", 224000, 44100, "stereo")]))
    presets += sized("mpeg2", "MPEG-2", ["format_mpeg_1_2"], "mpg",
                     lambda s: video("mpeg2video", "mpeg2video", s, bitrate=LEGACY_RATE[s] * 3 // 2, fps=25),
                     lambda: audio("mp2", "mp2", 256000, 48000, "stereo"), ["original", "1080p", "720p", "480p"])
    # DVD
    presets.append(preset("dvd_pal", "DVD PAL", ["format_dvd_video"], "vob",
                          [video("mpeg2video", "mpeg2video", (720, 576), "smartFit", bitrate=6000000, fps=25),
                           ac3(192000, 48000, "stereo")]))
    presets.append(preset("dvd_ntsc", "DVD NTSC", ["format_dvd_video"], "vob",
                          [video("mpeg2video", "mpeg2video", (720, 480), "smartFit", bitrate=6000000, fps=(30000, 1001)),
                           ac3(192000, 48000, "stereo")]))
    # HD, 4K, upscaling
    presets.append(preset("hd_h264_1080p", "HD 1080p H.264", ["format_hd_video"], "mp4", [h264("1080p", crf=21), aac(192000)]))
    presets.append(preset("hd_h264_720p", "HD 720p H.264", ["format_hd_video"], "mp4", [h264("720p", crf=21), aac(192000)]))
    presets.append(preset("hd_h265_1080p", "HD 1080p H.265", ["format_hd_video"], "mkv", [h265("1080p", crf=24), ac3()]))
    presets.append(preset("uhd_h264_4k", "4K H.264", ["format_4k_video"], "mp4", [h264("4k", crf=21), aac(192000)]))
    presets.append(preset("uhd_h265_4k", "4K H.265", ["format_4k_video"], "mkv", [h265("4k", crf=24), ac3()]))
    presets.append(preset("uhd_av1_4k", "4K AV1", ["format_4k_video"], "webm", [av1("4k", crf=30), opus(192000)]))
    presets.append(preset("upscale_1080p", "Upscale to 1080p", ["format_upscale"], "mp4",
                          [h264("1080p", "smartFit", crf=20), aac(192000)]))
    presets.append(preset("upscale_4k", "Upscale to 4K", ["format_upscale"], "mp4",
                          [h264("4k", "smartFit", crf=20), aac(192000)]))
    # HTML5 and web
    presets.append(preset("html5_mp4_720p", "HTML5 MP4 720p", ["format_html5_video"], "mp4",
                          [h264("720p", options={"profile": "main"}), aac(128000)]))
    presets.append(preset("html5_ogv_720p", "HTML5 OGV 720p", ["format_html5_video"], "ogv",
                          [video("theora", "libtheora", "720p", bitrate=3000000), vorbis(128000)]))
    presets.append(preset("web_mp4_480p", "Web MP4 480p", ["format_web_compatible_video"], "mp4",
                          [h264("480p", options={"profile": "baseline"}), aac(128000)]))
    presets.append(preset("web_mp4_720p", "Web MP4 720p", ["format_web_compatible_video"], "mp4",
                          [h264("720p", options={"profile": "main"}), aac(128000)]))
    presets.append(preset("online_youtube_1080p", "YouTube 1080p", ["format_online_video"], "mp4",
                          [h264("1080p", crf=20), aac(192000)]))
    presets.append(preset("online_youtube_4k", "YouTube 4K", ["format_online_video"], "mp4",
                          [h264("4k", crf=20), aac(192000)]))
    presets.append(preset("online_vimeo_1080p", "Vimeo 1080p", ["format_online_video"], "mp4",
                          [h264("1080p", crf=20), aac(192000)]))
    presets.append(preset("online_facebook_720p", "Facebook 720p", ["format_online_video"], "mp4",
                          [h264("720p"), aac(128000)]))
    presets.append(preset("online_instagram_1080", "Instagram 1080x1080", ["format_online_video"], "mp4",
                          [h264((1080, 1080), "smartFit", fps=30), aac(128000, 44100)]))
    presets.append(preset("online_tiktok_1080x1920", "TikTok 1080x1920", ["format_online_video"], "mp4",
                          [h264((1080, 1920), "smartFit", fps=30), aac(128000, 44100)]))
    # 3GPP (GSM) and 3GPP2 (CDMA): H.263 takes only its standard sizes, so the picture is fitted
    # into 176x144 exactly.
    presets.append(preset("3gp_h263_qcif", "3GP H.263 176x144", ["format_3gpp__gsm"], "3gp",
                          [video("h263", "h263", (176, 144), "smartFit", bitrate=256000, fps=15),
                           aac(64000, 22050, "mono")]))
    presets.append(preset("3gp_h264_320x240", "3GP H.264 320x240", ["format_3gpp__gsm"], "3gp",
                          [h264((320, 240), "smartFit", fps=25, options={"profile": "baseline"}), aac(96000, 44100)]))
    presets.append(preset("3g2_h263_qcif", "3G2 H.263 176x144", ["format_3gpp2__cdma"], "3g2",
                          [video("h263", "h263", (176, 144), "smartFit", bitrate=256000, fps=15),
                           aac(64000, 22050, "mono")]))
    presets.append(preset("3g2_h264_320x240", "3G2 H.264 320x240", ["format_3gpp2__cdma"], "3g2",
                          [h264((320, 240), "smartFit", fps=25, options={"profile": "baseline"}), aac(96000, 44100)]))
    # FLV and SWF
    presets += sized("flv_h264", "FLV H.264", ["format_flv__flash_video"], "flv", h264, lambda: aac(128000, 44100),
                     ["original", "720p", "480p"])
    presets.append(preset("flv_sorenson_480p", "FLV Sorenson Spark 480p", ["format_flv__flash_video"], "flv",
                          [video("flv1", "flv", "480p", bitrate=1500000), mp3(128000, 44100)]))
    presets.append(preset("swf_480p", "SWF 480p", ["format_swf"], "swf",
                          [video("flv1", "flv", "480p", bitrate=1500000), mp3(128000, 44100)]))
    presets.append(preset("swf_360p", "SWF 360p", ["format_swf"], "swf",
                          [video("flv1", "flv", (640, 360), bitrate=1000000), mp3(96000, 22050)]))
    # MPEG-2 transport streams
    presets += sized("ts_h264", "TS H.264", ["format_m2ts__mpeg2_ts"], "ts", h264, aac, ["original", "1080p", "720p"])
    presets.append(preset("m2ts_h264_1080p", "M2TS H.264 1080p", ["format_m2ts__mpeg2_ts"], "m2ts",
                          [h264("1080p"), ac3(384000)]))
    presets.append(preset("ts_mpeg2_original", "TS MPEG-2 Same as source", ["format_m2ts__mpeg2_ts"], "ts",
                          [video("mpeg2video", "mpeg2video", "original", bitrate=8000000, fps=25),
                           audio("mp2", "mp2", 256000, 48000, "stereo")]))
    # OGV
    presets += sized("ogv_theora", "OGV Theora", ["format_ogv"], "ogv",
                     lambda s: video("theora", "libtheora", s, bitrate=LEGACY_RATE[s]), vorbis,
                     ["original", "720p", "480p"])
    # ASF / WMV-compatible
    presets += sized("wmv", "WMV", ["format_wmv"], "wmv",
                     lambda s: video("wmv2", "wmv2", s, bitrate=LEGACY_RATE[s]),
                     lambda: audio("wmav2", "wmav2", 192000, 44100, "stereo"), ["original", "720p", "480p"])
    for p in presets:
        if p["id"] in COMMON_VIDEO:
            p["tags"].append("format_general_video")
    return presets


def audio_presets():
    p = []
    for kbps in (128, 192, 256, 320):
        p.append(preset("mp3_%d" % kbps, "MP3 %d kbps" % kbps,
                        ["format_mp3"] + (["default_preset"] if kbps == 320 else []), "mp3", [mp3(kbps * 1000)]))
    p.append(preset("mp3_96_mono", "MP3 96 kbps mono", ["format_mp3"], "mp3", [mp3(96000, 44100, "mono")]))
    for kbps in (128, 192, 256, 320):
        p.append(preset("aac_%d" % kbps, "AAC %d kbps" % kbps, ["format_aac"], "aac", [aac(kbps * 1000, 44100)]))
    for kbps in (128, 192, 256):
        p.append(preset("m4a_%d" % kbps, "M4A AAC %d kbps" % kbps,
                        ["format_m4a"] + (["default_preset"] if kbps == 256 else []), "m4a", [aac(kbps * 1000, 44100)]))
    p.append(preset("m4a_alac", "M4A Apple Lossless", ["format_m4a"], "m4a",
                    [audio("alac", "alac", None, -1, "unknown")]))
    p.append(preset("flac_original", "FLAC Same as source", ["format_flac", "default_preset"], "flac",
                    [audio("flac", "flac", None, -1, "unknown")]))
    p.append(preset("flac_44100", "FLAC 44.1 kHz stereo", ["format_flac"], "flac",
                    [audio("flac", "flac", None, 44100, "stereo")]))
    p.append(preset("flac_48000", "FLAC 48 kHz stereo", ["format_flac"], "flac",
                    [audio("flac", "flac", None, 48000, "stereo")]))
    p.append(preset("wav_original", "WAV Same as source", ["format_wav"], "wav",
                    [audio("pcm_s16le", "pcm_s16le", None, -1, "unknown")]))
    p.append(preset("wav_44100", "WAV 44.1 kHz 16-bit", ["format_wav"], "wav",
                    [audio("pcm_s16le", "pcm_s16le", None, 44100, "stereo")]))
    p.append(preset("wav_48000_24bit", "WAV 48 kHz 24-bit", ["format_wav"], "wav",
                    [audio("pcm_s24le", "pcm_s24le", None, 48000, "stereo")]))
    for kbps in (128, 192, 256):
        p.append(preset("ogg_vorbis_%d" % kbps, "OGG Vorbis %d kbps" % kbps, ["format_ogg"], "ogg",
                        [vorbis(kbps * 1000, 44100)]))
    p.append(preset("ogg_opus_128", "OGG Opus 128 kbps", ["format_ogg"], "ogg", [opus(128000)]))
    for kbps in (128, 192):
        p.append(preset("wma_%d" % kbps, "WMA %d kbps" % kbps, ["format_wma"], "wma",
                        [audio("wmav2", "wmav2", kbps * 1000, 44100, "stereo")]))
    for kbps in (96, 128, 192):
        p.append(preset("opus_%d" % kbps, "Opus %d kbps" % kbps, ["format_general_audio"], "opus", [opus(kbps * 1000)]))
    for kbps in (192, 384, 448):
        p.append(preset("ac3_%d" % kbps, "AC3 %d kbps" % kbps, ["format_general_audio"], "ac3", [ac3(kbps * 1000)]))
    p.append(preset("aiff_44100", "AIFF 44.1 kHz 16-bit", ["format_general_audio"], "aiff",
                    [audio("pcm_s16be", "pcm_s16be", None, 44100, "stereo")]))
    p.append(preset("aiff_original", "AIFF Same as source", ["format_general_audio"], "aiff",
                    [audio("pcm_s16be", "pcm_s16be", None, -1, "unknown")]))
    p.append(preset("mp2_256", "MP2 256 kbps", ["format_general_audio"], "mp2", [audio("mp2", "mp2", 256000, 48000)]))
    p.append(preset("mka_flac", "MKA FLAC", ["format_general_audio"], "mka", [audio("flac", "flac", None, -1, "unknown")]))
    return p


def image_presets():
    p = []
    jpg = lambda s: video("mjpeg", "mjpeg", s, quality=2, pix="yuvj420p")
    for s in ("original", "1080p", "720p"):
        p.append(preset("jpg_" + s, "JPG " + SIZE_NAMES[s], ["format_image_jpg"] + (["default_preset"] if s == "original" else []),
                        "jpg", [jpg(s)]))
    p.append(preset("jpg_thumbnail", "JPG thumbnail 320x180", ["format_image_jpg"], "jpg", [jpg((320, 180))]))
    for s in ("original", "1080p", "720p"):
        p.append(preset("png_" + s, "PNG " + SIZE_NAMES[s], ["format_image_png"], "png",
                        [video("png", "png", s, pix="rgb24")]))
    p.append(preset("bmp_original", "BMP Same as source", ["format_image_bmp"], "bmp", [video("bmp", "bmp", pix="bgr24")]))
    p.append(preset("tiff_original", "TIFF Same as source", ["format_image_tiff"], "tiff", [video("tiff", "tiff", pix="rgb24")]))
    for s in ("original", "1080p"):
        p.append(preset("webp_" + s, "WebP " + SIZE_NAMES[s], ["format_image_webp"], "webp",
                        [video("webp", "libwebp", s, pix="yuv420p", options={"quality": "80"})]))
    for s, fps in (("original", 10), ("480p", 10), ((320, 180), 10)):
        label = SIZE_NAMES[s] if isinstance(s, str) else "%dx%d" % s
        pid = "gif_" + (s if isinstance(s, str) else "%dx%d" % s)
        p.append(preset(pid, "GIF " + label, ["format_image_gif"], "gif",
                        [video("gif", "gif", s, pix="rgb8", fps=fps)]))
    return p


def device(pid, name, tag, container, v, a):
    return preset(pid, name, [tag], container, [v, a])


def device_presets():
    fit = "smartFit"
    p = [
        device("iphone_1080p", "iPhone 1080p", "device_apple_iphone", "mp4",
               h264("1080p", options={"profile": "high"}), aac()),
        device("iphone_720p", "iPhone 720p", "device_apple_iphone", "mp4", h264("720p", options={"profile": "main"}), aac()),
        device("ipad_1080p", "iPad 1080p", "device_apple_ipad", "mp4", h264("1080p", options={"profile": "high"}), aac()),
        device("ipad_720p", "iPad 720p", "device_apple_ipad", "mp4", h264("720p", options={"profile": "main"}), aac()),
        device("appletv_1080p", "Apple TV 1080p", "device_apple_tv", "m4v", h264("1080p"), aac(192000)),
        device("samsung_galaxy_1080p", "Samsung Galaxy phone 1080p", "device_android_phone", "mp4", h264("1080p"), aac()),
        device("google_pixel_1080p", "Google Pixel 1080p", "device_android_phone", "mp4", h264("1080p"), aac()),
        device("xiaomi_1080p", "Xiaomi phone 1080p", "device_android_phone", "mp4", h264("1080p"), aac()),
        device("huawei_1080p", "Huawei phone 1080p", "device_android_phone", "mp4", h264("1080p"), aac()),
        device("motorola_720p", "Motorola phone 720p", "device_android_phone", "mp4", h264("720p"), aac()),
        device("android_720p", "Android phone 720p", "device_android_phone", "mp4", h264("720p"), aac()),
        device("android_480p", "Android phone 480p", "device_android_phone", "mp4",
               h264("480p", options={"profile": "baseline"}), aac(128000)),
        device("galaxy_tab_1080p", "Samsung Galaxy Tab 1080p", "device_android_tablet", "mp4", h264("1080p"), aac()),
        device("kindle_fire_720p", "Amazon Fire tablet 720p", "device_android_tablet", "mp4", h264("720p"), aac()),
        device("android_tablet_1080p", "Android tablet 1080p", "device_android_tablet", "mp4", h264("1080p"), aac()),
        device("samsung_tv_1080p", "Samsung Smart TV 1080p", "device_tv", "mp4", h264("1080p", fit), aac(192000)),
        device("samsung_tv_4k", "Samsung Smart TV 4K", "device_tv", "mkv", h265("4k", fit), ac3()),
        device("lg_tv_4k", "LG Smart TV 4K", "device_tv", "mkv", h265("4k", fit), ac3()),
        device("sony_tv_1080p", "Sony Bravia TV 1080p", "device_tv", "mp4", h264("1080p", fit), aac(192000)),
        device("generic_tv_1080p", "TV 1080p (MKV)", "device_tv", "mkv", h264("1080p", fit), ac3()),
        device("chromecast_1080p", "Chromecast 1080p", "device_tv", "mp4", h264("1080p"), aac(192000)),
        device("ps5_4k", "PlayStation 5 4K", "device_game_console", "mp4", h265("4k", fit), aac(192000)),
        device("ps5_1080p", "PlayStation 5 1080p", "device_game_console", "mp4", h264("1080p", fit), aac(192000)),
        device("ps4_1080p", "PlayStation 4 1080p", "device_game_console", "mp4", h264("1080p", fit), aac(192000)),
        device("xbox_series_4k", "Xbox Series X 4K", "device_game_console", "mp4", h265("4k", fit), aac(192000)),
        device("xbox_one_1080p", "Xbox One 1080p", "device_game_console", "mp4", h264("1080p", fit), aac(192000)),
        device("switch_720p", "Nintendo Switch 720p", "device_game_console", "mp4",
               h264("720p", fit, fps=30, options={"profile": "main"}), aac(128000)),
        device("psp_480x272", "PSP 480x272", "device_game_console", "mp4",
               h264((480, 272), fit, fps=(30000, 1001), options={"profile": "main", "level": "3.0"}), aac(128000)),
    ]
    p[0]["tags"].append("default_preset")
    return p


CATALOGUE = [
    ("01_video.json", "Format", {
        "format_mp4": "MP4", "format_mkv": "MKV", "format_webm_vp8": "WebM", "format_mov__quicktime": "MOV",
        "format_avi": "AVI", "format_mpeg_1_2": "MPEG-1/2", "format_dvd_video": "DVD", "format_hd_video": "HD video",
        "format_4k_video": "4K video", "format_upscale": "Upscale", "format_html5_video": "HTML5 video",
        "format_web_compatible_video": "Web-compatible video", "format_online_video": "Online video",
        "format_3gpp__gsm": "3GP", "format_3gpp2__cdma": "3G2", "format_flv__flash_video": "FLV",
        "format_swf": "SWF", "format_m2ts__mpeg2_ts": "TS / M2TS", "format_ogv": "OGV", "format_wmv": "WMV",
        "format_general_video": "Common video"}, video_presets),
    ("02_audio.json", "Format", {
        "format_mp3": "MP3", "format_aac": "AAC", "format_m4a": "M4A", "format_flac": "FLAC", "format_wav": "WAV",
        "format_ogg": "OGG", "format_wma": "WMA", "format_general_audio": "Other audio"}, audio_presets),
    ("03_images.json", "Images", {
        "format_image_jpg": "JPG", "format_image_png": "PNG", "format_image_bmp": "BMP", "format_image_tiff": "TIFF",
        "format_image_webp": "WebP", "format_image_gif": "GIF"}, image_presets),
    ("04_devices.json", "Device", {
        "device_apple_iphone": "iPhone", "device_apple_ipad": "iPad", "device_apple_tv": "Apple TV",
        "device_android_phone": "Android phones", "device_android_tablet": "Android tablets", "device_tv": "TVs",
        "device_game_console": "Game consoles"}, device_presets),
]


def main():
    for file_name, group, tag_names, make in CATALOGUE:
        body = {"group": group, "tagNames": tag_names, "presets": make()}
        with open(os.path.join(HERE, file_name), "w", encoding="utf-8") as out:
            json.dump({"presetFile": body}, out, indent=2, ensure_ascii=False)
            out.write("\n")


if __name__ == "__main__":
    main()

/*
 * Turns codes and ids into names for display. Translate picks by its manager's domain between
 * language codes and core names; core names go through fixed tables first and reach FFmpeg's codec
 * descriptors and channel layouts only when those do not answer. ContainerDisplayName and
 * ThreeLetterLanguageCode are lookups of their own that need no domain. Unknown input is no error:
 * some form of the caller's own text comes back. The tables are built on first use and never
 * changed, so threads can share them, while the growing map of managers is guarded by a mutex.
 */
#include "media/Localization.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace Brenic {
namespace Core {

namespace {

// A manager's domain is compared with these exactly, case included; under another domain a text
// comes back as it is.
const char* const LANGUAGES_DOMAIN = "languages";
const char* const CORE_DOMAIN = "core";

// ISO 639-2 (bibliographic and terminology forms) and ISO 639-1 codes of the common languages.
const std::map<std::string, std::string>& LanguageNames()
{
    // Keys must be lower case, because TranslateLanguage lowers the code before it looks here.
    static const std::map<std::string, std::string> names = {
        {"ara", "Arabic"}, {"ar", "Arabic"},
        {"bul", "Bulgarian"}, {"bg", "Bulgarian"},
        {"cat", "Catalan"}, {"ca", "Catalan"},
        {"chi", "Chinese"}, {"zho", "Chinese"}, {"zh", "Chinese"},
        {"cze", "Czech"}, {"ces", "Czech"}, {"cs", "Czech"},
        {"dan", "Danish"}, {"da", "Danish"},
        {"dut", "Dutch"}, {"nld", "Dutch"}, {"nl", "Dutch"},
        {"eng", "English"}, {"en", "English"},
        {"est", "Estonian"}, {"et", "Estonian"},
        {"fin", "Finnish"}, {"fi", "Finnish"},
        {"fre", "French"}, {"fra", "French"}, {"fr", "French"},
        {"ger", "German"}, {"deu", "German"}, {"de", "German"},
        {"gre", "Greek"}, {"ell", "Greek"}, {"el", "Greek"},
        {"heb", "Hebrew"}, {"he", "Hebrew"},
        {"hin", "Hindi"}, {"hi", "Hindi"},
        {"hrv", "Croatian"}, {"hr", "Croatian"},
        {"hun", "Hungarian"}, {"hu", "Hungarian"},
        {"ice", "Icelandic"}, {"isl", "Icelandic"}, {"is", "Icelandic"},
        {"ind", "Indonesian"}, {"id", "Indonesian"},
        {"ita", "Italian"}, {"it", "Italian"},
        {"jpn", "Japanese"}, {"ja", "Japanese"},
        {"kor", "Korean"}, {"ko", "Korean"},
        {"lav", "Latvian"}, {"lv", "Latvian"},
        {"lit", "Lithuanian"}, {"lt", "Lithuanian"},
        {"may", "Malay"}, {"msa", "Malay"}, {"ms", "Malay"},
        {"nor", "Norwegian"}, {"no", "Norwegian"},
        {"per", "Persian"}, {"fas", "Persian"}, {"fa", "Persian"},
        {"pol", "Polish"}, {"pl", "Polish"},
        {"por", "Portuguese"}, {"pt", "Portuguese"},
        {"rum", "Romanian"}, {"ron", "Romanian"}, {"ro", "Romanian"},
        {"rus", "Russian"}, {"ru", "Russian"},
        {"slo", "Slovak"}, {"slk", "Slovak"}, {"sk", "Slovak"},
        {"slv", "Slovenian"}, {"sl", "Slovenian"},
        {"spa", "Spanish"}, {"es", "Spanish"},
        {"srp", "Serbian"}, {"sr", "Serbian"},
        {"swe", "Swedish"}, {"sv", "Swedish"},
        {"tha", "Thai"}, {"th", "Thai"},
        {"tur", "Turkish"}, {"tr", "Turkish"},
        {"ukr", "Ukrainian"}, {"uk", "Ukrainian"},
        {"vie", "Vietnamese"}, {"vi", "Vietnamese"},
        // "Undetermined" says nothing: a stream without a known language is shown without one.
        {"und", ""},
    };
    return names;
}

// ISO 639-1 codes and their ISO 639-2 bibliographic forms (the older 639-1 codes "iw", "in", "ji"
// are still found on discs).
const std::map<std::string, std::string>& ThreeLetterCodes()
{
    // Keys are two-letter codes in lower case. Where a language has two three-letter forms the
    // bibliographic one is given, so "de" becomes "ger" and not "deu".
    static const std::map<std::string, std::string> codes = {
        {"af", "afr"}, {"ar", "ara"}, {"az", "aze"}, {"be", "bel"}, {"bg", "bul"}, {"bn", "ben"},
        {"bs", "bos"}, {"ca", "cat"}, {"cs", "cze"}, {"cy", "wel"}, {"da", "dan"}, {"de", "ger"},
        {"el", "gre"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "baq"},
        {"fa", "per"}, {"fi", "fin"}, {"fo", "fao"}, {"fr", "fre"}, {"ga", "gle"}, {"gl", "glg"},
        {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"hy", "arm"}, {"id", "ind"},
        {"in", "ind"}, {"is", "ice"}, {"it", "ita"}, {"iw", "heb"}, {"ja", "jpn"}, {"ji", "yid"},
        {"ka", "geo"}, {"kk", "kaz"}, {"km", "khm"}, {"ko", "kor"}, {"ku", "kur"}, {"la", "lat"},
        {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mac"}, {"mn", "mon"}, {"ms", "may"},
        {"mt", "mlt"}, {"my", "bur"}, {"nb", "nob"}, {"ne", "nep"}, {"nl", "dut"}, {"nn", "nno"},
        {"no", "nor"}, {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"ro", "rum"}, {"ru", "rus"},
        {"si", "sin"}, {"sk", "slo"}, {"sl", "slv"}, {"sq", "alb"}, {"sr", "srp"}, {"sv", "swe"},
        {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"th", "tha"}, {"tl", "tgl"}, {"tr", "tur"},
        {"uk", "ukr"}, {"ur", "urd"}, {"vi", "vie"}, {"yi", "yid"}, {"zh", "chi"},
    };
    return codes;
}

// Ignores case, so "ENG" gives "English". An unknown code comes back in its own spelling, not
// lowered, while "und" is found and gives an empty string.
std::string TranslateLanguage(const std::string& code)
{
    std::string key = code;
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto it = LanguageNames().find(key);
    return it != LanguageNames().end() ? it->second : code;
}

// The interface languages by their locale codes, named in English (the one built-in language).
const std::map<std::string, std::string>& InterfaceLanguageNames()
{
    // Matched exactly: "en_US" is found, "en_us" and "en-US" are not.
    static const std::map<std::string, std::string> names = {
        {"en_US", "English"},    {"ru_RU", "Russian"},  {"ja_JP", "Japanese"},
        {"pl_PL", "Polish"},     {"it_IT", "Italian"},  {"de_DE", "German"},
        {"tr_TR", "Turkish"},    {"fr_FR", "French"},   {"es_ES", "Spanish"},
        {"nl_NL", "Dutch"},      {"pt_BR", "Portuguese (Brazil)"},
        {"zh_CN", "Chinese (Simplified)"}, {"ko_KR", "Korean"}, {"zh_TW", "Chinese (Traditional)"},
    };
    return names;
}

// The names users know the common codecs by, where FFmpeg's long names list every alias
// ("H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10") or spell the name out.
const std::map<std::string, std::string>& ShortCodecNames()
{
    // Several ids may share a name, as "pcm_s16le" and "pcm_f32le" both give "PCM", so a name
    // cannot be turned back into its id.
    static const std::map<std::string, std::string> names = {
        {"h264", "H.264"}, {"hevc", "HEVC"}, {"mpeg4", "MPEG-4"}, {"mpeg2video", "MPEG-2"},
        {"mpeg1video", "MPEG-1"}, {"msmpeg4v3", "DivX 3"}, {"h263", "H.263"}, {"flv1", "Flash Video"},
        {"vp8", "VP8"}, {"vp9", "VP9"}, {"av1", "AV1"}, {"theora", "Theora"}, {"wmv1", "WMV 7"},
        {"wmv2", "WMV 8"}, {"wmv3", "WMV 9"}, {"vc1", "VC-1"}, {"prores", "ProRes"}, {"dvvideo", "DV"},
        {"mjpeg", "JPEG"}, {"png", "PNG"}, {"gif", "GIF"}, {"webp", "WebP"}, {"tiff", "TIFF"},
        {"bmp", "BMP"}, {"rawvideo", "Uncompressed video"},
        {"aac", "AAC"}, {"mp3", "MP3"}, {"mp2", "MP2"}, {"mp1", "MP1"}, {"ac3", "AC-3"},
        {"eac3", "E-AC-3"}, {"dts", "DTS"}, {"truehd", "Dolby TrueHD"}, {"opus", "Opus"},
        {"vorbis", "Vorbis"}, {"flac", "FLAC"}, {"alac", "ALAC"}, {"wmav1", "WMA"}, {"wmav2", "WMA"},
        {"wmapro", "WMA Pro"}, {"amr_nb", "AMR"}, {"amr_wb", "AMR-WB"}, {"pcm_s16le", "PCM"},
        {"pcm_s16be", "PCM"}, {"pcm_s24le", "PCM"}, {"pcm_s24be", "PCM"}, {"pcm_s32le", "PCM"},
        {"pcm_f32le", "PCM"}, {"pcm_u8", "PCM"}, {"pcm_alaw", "A-law"}, {"pcm_mulaw", "\u00b5-law"},
        {"subrip", "SubRip"}, {"srt", "SubRip"}, {"ass", "ASS"}, {"ssa", "SSA"}, {"webvtt", "WebVTT"},
        {"mov_text", "MP4 text"}, {"dvd_subtitle", "DVD subtitles"}, {"dvb_subtitle", "DVB subtitles"},
        {"hdmv_pgs_subtitle", "Blu-ray subtitles"}, {"text", "Text"},
    };
    return names;
}

} // namespace

const std::set<std::string>& StandardLayoutNames()
{
    // TranslateCore gives a listed name back unchanged without calling FFmpeg. A layout missing
    // from this set is still described, but at the cost of that call.
    static const std::set<std::string> names = {
        "mono", "stereo", "2.1", "3.0", "3.0(back)", "4.0", "quad", "quad(side)", "3.1", "5.0", "5.0(side)", "4.1",
        "5.1", "5.1(side)", "6.0", "6.0(front)", "hexagonal", "6.1", "6.1(back)", "6.1(front)", "7.0", "7.0(front)",
        "7.1", "7.1(wide)", "7.1(wide-side)", "octagonal", "hexadecagonal", "downmix", "22.2"};
    return names;
}

namespace {

// Whether the text starts with an upper-case letter followed by a lower-case one.
bool IsCapitalisedWord(const std::string& text)
{
    // The size test comes first, since the second letter is read. "Original" passes; "MP3", "aac"
    // and "A" do not.
    return text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0])) &&
           std::islower(static_cast<unsigned char>(text[1]));
}

// A long name without its aliases and explanations: "X / Y / Z" gives "X", "Opus (Opus
// Interactive Audio Codec)" gives "Opus".
std::string FirstName(const std::string& longName)
{
    // Aliases are cut before brackets, so "X (a) / Y (b)" becomes "X (a)" and then "X". Without a
    // separator find returns npos and substr keeps the whole name.
    std::string name = longName.substr(0, longName.find(" / "));
    const size_t bracket = name.find(" (");
    // A name that begins with the bracket is kept whole, since cutting at 0 would leave nothing to
    // show.
    if (bracket != std::string::npos && bracket > 0)
        name.erase(bracket);
    return name;
}

// An interface locale's language, else a codec id's short name, else a layout's description,
// else the text.
std::string TranslateCore(const std::string& text)
{
    const auto language = InterfaceLanguageNames().find(text);
    if (language != InterfaceLanguageNames().end())
        return language->second;
    // Must come before the descriptor lookup: "hevc" gives "HEVC" here, where FFmpeg's "H.265 /
    // HEVC (High Efficiency Video Coding)" would be cut to "H.265".
    const auto known = ShortCodecNames().find(text);
    if (known != ShortCodecNames().end())
        return known->second;
    // Answered without asking FFmpeg, which would load it (the preset browser translates these while
    // the window is being built): FFmpeg describes its standard layouts by their own names, and its
    // codec and layout names are never capitalised words ("Original", "Half of original").
    if (StandardLayoutNames().count(text) || IsCapitalisedWord(text))
        return text;
    if (const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(text.c_str())) {
        if (desc->long_name && *desc->long_name)
            return FirstName(desc->long_name);
        // A known codec without a long name keeps its id and is not tried as a channel layout.
        return text;
    }
    AVChannelLayout layout{};
    // This parser takes more than the standard names: "FL+FR" is read as two channels and
    // described as "stereo". Text that is no layout fails here and is returned as it came.
    if (av_channel_layout_from_string(&layout, text.c_str()) == 0) {
        char buffer[128] = {};
        const int written = av_channel_layout_describe(&layout, buffer, sizeof buffer);
        // A layout with a custom channel order owns an allocated map, so it is released as soon as
        // it has been described; buffer holds its own copy of the text.
        av_channel_layout_uninit(&layout);
        // The call returns the number of bytes it needs even when they do not fit. A count above
        // 128 therefore means a cut description, and a negative one an error; in both cases the
        // original text is returned.
        if (written > 0 && size_t(written) <= sizeof buffer)
            return buffer;
    }
    return text;
}

} // namespace

std::string DomainLocalizationManager::Translate(const std::string& text) const
{
    // Keeps an empty text away from the FFmpeg lookups.
    if (text.empty())
        return text;
    if (m_domain == LANGUAGES_DOMAIN)
        return TranslateLanguage(text);
    if (m_domain == CORE_DOMAIN)
        return TranslateCore(text);
    return text;
}

// A manager is made when its domain is first asked for. The map holds it by pointer and nothing is
// erased, so the returned reference stays valid while other domains are added, until the statics
// are destroyed at exit.
const DomainLocalizationManager& GetLocalizationManagerForDomain(const std::string& domain)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<DomainLocalizationManager>> managers;
    // Covers both the lookup and the creation, so two threads asking for a new domain get the same
    // manager. Translate runs after the lock is released.
    std::lock_guard<std::mutex> lock(mutex);
    // A new domain gets a null entry here, filled just below. Should that allocation throw, the
    // null entry stays and the next call tries again.
    auto& manager = managers[domain];
    if (!manager)
        manager = std::make_unique<DomainLocalizationManager>(domain);
    return *manager;
}

// Tries the demuxer name together with the extension, then the demuxer name alone, then the first
// part of longName, and last formatId itself. The extension is needed where one demuxer reads
// several containers: "matroska,webm" with ".MKA" gives "Matroska audio (MKA)", while with an
// unlisted extension the long name "Matroska / WebM" gives "Matroska".
std::string ContainerDisplayName(const std::string& formatId, const std::string& longName,
                                 const std::string& extension)
{
    std::string ext = extension;
    // One leading dot is dropped, so ".mp4" and "mp4" find the same key.
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The outer keys are FFmpeg's whole comma-separated demuxer names and must match to the
    // letter; the inner keys are extensions in lower case without a dot.
    static const std::map<std::string, std::map<std::string, std::string>> byDemuxer = {
        {"mov,mp4,m4a,3gp,3g2,mj2",
         {{"mp4", "MP4"}, {"m4v", "MP4"}, {"m4a", "M4A (MP4 audio)"}, {"m4b", "M4B (MP4 audio book)"},
          {"mov", "QuickTime (MOV)"}, {"qt", "QuickTime (MOV)"}, {"3gp", "3GP"}, {"3g2", "3G2"},
          {"mj2", "Motion JPEG 2000"}}},
        {"matroska,webm", {{"mkv", "Matroska (MKV)"}, {"mka", "Matroska audio (MKA)"}, {"webm", "WebM"}}},
    };
    const auto demuxer = byDemuxer.find(formatId);
    if (demuxer != byDemuxer.end()) {
        const auto name = demuxer->second.find(ext);
        if (name != demuxer->second.end())
            return name->second;
    }
    static const std::map<std::string, std::string> names = {
        {"avi", "AVI"}, {"mpegts", "MPEG transport stream"}, {"mpeg", "MPEG program stream"},
        {"flv", "Flash Video (FLV)"}, {"asf", "Windows Media (ASF)"}, {"ogg", "Ogg"}, {"mp3", "MP3"},
        {"wav", "WAV"}, {"flac", "FLAC"}, {"aac", "AAC (ADTS)"}, {"ac3", "AC-3"}, {"jpeg_pipe", "JPEG"},
        {"png_pipe", "PNG"}, {"gif", "GIF"}, {"webp_pipe", "WebP"}, {"bmp_pipe", "BMP"},
        {"tiff_pipe", "TIFF"}, {"mpegvideo", "MPEG video"}, {"h264", "H.264 stream"},
        {"hevc", "HEVC stream"},
    };
    const auto known = names.find(formatId);
    if (known != names.end())
        return known->second;
    return longName.empty() ? formatId : FirstName(longName);
}

// Ignores case, so "IW" and "he" both give "heb". A code not in the table comes back as it was, so
// the result need not have three letters: "FRA" stays "FRA", and an empty code stays empty.
std::string ThreeLetterLanguageCode(const std::string& code)
{
    std::string key = code;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto it = ThreeLetterCodes().find(key);
    return it != ThreeLetterCodes().end() ? it->second : code;
}

} // namespace Core
} // namespace Brenic

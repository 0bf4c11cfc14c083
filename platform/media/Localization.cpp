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

namespace Brenic {
namespace Core {

namespace {

const char* const LANGUAGES_DOMAIN = "languages";
const char* const CORE_DOMAIN = "core";

// ISO 639-2 (bibliographic and terminology forms) and ISO 639-1 codes of the common languages.
const std::map<std::string, std::string>& LanguageNames()
{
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
        {"und", "Undetermined"},
    };
    return names;
}

// ISO 639-1 codes and their ISO 639-2 bibliographic forms (the older 639-1 codes "iw", "in", "ji"
// are still found on discs).
const std::map<std::string, std::string>& ThreeLetterCodes()
{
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

std::string TranslateLanguage(const std::string& code)
{
    std::string key = code;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto it = LanguageNames().find(key);
    return it != LanguageNames().end() ? it->second : code;
}

// The interface languages by their locale codes, named in English (the one built-in language).
const std::map<std::string, std::string>& InterfaceLanguageNames()
{
    static const std::map<std::string, std::string> names = {
        {"en_US", "English"},    {"ru_RU", "Russian"},  {"ja_JP", "Japanese"},
        {"pl_PL", "Polish"},     {"it_IT", "Italian"},  {"de_DE", "German"},
        {"tr_TR", "Turkish"},    {"fr_FR", "French"},   {"es_ES", "Spanish"},
        {"nl_NL", "Dutch"},      {"pt_BR", "Portuguese (Brazil)"},
        {"zh_CN", "Chinese (Simplified)"}, {"ko_KR", "Korean"}, {"zh_TW", "Chinese (Traditional)"},
    };
    return names;
}

// An interface locale's language, else a codec id's long name, else a layout's description, else
// the text.
std::string TranslateCore(const std::string& text)
{
    const auto language = InterfaceLanguageNames().find(text);
    if (language != InterfaceLanguageNames().end())
        return language->second;
    if (const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(text.c_str())) {
        if (desc->long_name && *desc->long_name)
            return desc->long_name;
        return text;
    }
    AVChannelLayout layout{};
    if (av_channel_layout_from_string(&layout, text.c_str()) == 0) {
        char buffer[128] = {};
        const int written = av_channel_layout_describe(&layout, buffer, sizeof buffer);
        av_channel_layout_uninit(&layout);
        if (written > 0 && size_t(written) <= sizeof buffer)
            return buffer;
    }
    return text;
}

} // namespace

std::string DomainLocalizationManager::Translate(const std::string& text) const
{
    if (text.empty())
        return text;
    if (m_domain == LANGUAGES_DOMAIN)
        return TranslateLanguage(text);
    if (m_domain == CORE_DOMAIN)
        return TranslateCore(text);
    return text;
}

const DomainLocalizationManager& GetLocalizationManagerForDomain(const std::string& domain)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<DomainLocalizationManager>> managers;
    std::lock_guard<std::mutex> lock(mutex);
    auto& manager = managers[domain];
    if (!manager)
        manager = std::make_unique<DomainLocalizationManager>(domain);
    return *manager;
}

std::string ThreeLetterLanguageCode(const std::string& code)
{
    std::string key = code;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto it = ThreeLetterCodes().find(key);
    return it != ThreeLetterCodes().end() ? it->second : code;
}

} // namespace Core
} // namespace Brenic

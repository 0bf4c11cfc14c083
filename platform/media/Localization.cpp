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

} // namespace Core
} // namespace Brenic

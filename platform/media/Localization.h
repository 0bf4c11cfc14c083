// Translations of the core library's texts by domain: codec ids, channel layouts and the interface
// locale codes ("de_DE") in the "core" domain (CoreManager::MESSAGE_DOMAIN), ISO 639 language codes
// in "languages". Only English is
// built in: codec long names and layout descriptions come from FFmpeg, language names from a
// table; a text a domain does not know is answered unchanged.
#pragma once

#include <set>
#include <string>

namespace Brenic {
namespace Core {

class DomainLocalizationManager {
public:
    explicit DomainLocalizationManager(std::string domain) : m_domain(std::move(domain)) {}

    const std::string& GetDomain() const { return m_domain; }
    // The text in the current language (UTF-8); the text itself when the domain does not know it,
    // empty for an empty text.
    std::string Translate(const std::string& text) const;

private:
    std::string m_domain;
};

// The manager of a domain; lives as long as the process.
const DomainLocalizationManager& GetLocalizationManagerForDomain(const std::string& domain);

// FFmpeg's names of its standard channel layouts ("stereo", "5.1(side)"), which FFmpeg describes by
// the same names; known without loading FFmpeg.
const std::set<std::string>& StandardLayoutNames();

// The three-letter (ISO 639-2, bibliographic) code of a two-letter ISO 639-1 language code, as
// Matroska and MP4 store a stream's language ("de" -> "ger"); any other code is returned as it is.
std::string ThreeLetterLanguageCode(const std::string& code);

// The container's name as users know it: FFmpeg reads several containers with one demuxer
// ("mov,mp4,m4a,3gp,3g2,mj2", "QuickTime / MOV"), so the file's extension tells which one it is.
std::string ContainerDisplayName(const std::string& formatId, const std::string& longName,
                                 const std::string& extension);

} // namespace Core
} // namespace Brenic

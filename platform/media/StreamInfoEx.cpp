/*
 * Answers questions about a file stream by looking up keys in its codec facts at the time of the
 * call. GetInt and GetText turn a missing child, or one of another type, into a default, so the
 * getters built on them report no failure.
 */
#include "media/StreamInfoEx.h"

#include "media/MediaInfoKeys.h"

namespace Brenic {
namespace ClientAPI {

StreamInfoEx::StreamInfoEx(ioPath path, int index, int64_t duration, Core::Property info)
    : m_path(std::move(path)), m_index(index), m_duration(duration), m_info(std::move(info))
{
}

int64_t StreamInfoEx::GetInt(const char* key, int64_t fallback) const
{
    const Core::Property* p = m_info.FindChild(key);
    if (!p)
        return fallback;
    // Booleans are read as numbers too, so a flag such as MAIN_STREAM can be tested with != 0.
    if (p->IsInt64() || p->IsBool())
        return p->GetInt64();
    return fallback;
}

std::string StreamInfoEx::GetText(const char* key) const
{
    const Core::Property* p = m_info.FindChild(key);
    return p && p->IsString() ? p->GetString() : std::string();
}

std::string StreamInfoEx::GetCodecName() const { return GetText(Keys::CODEC_ID); }
int64_t StreamInfoEx::GetBitrate() const { return GetInt(Keys::BITRATE); }
std::string StreamInfoEx::GetLanguage() const
{
    return GetText((std::string(Keys::METADATA) + "/" + Keys::LANGUAGE).c_str());
}
std::string StreamInfoEx::GetTitle() const
{
    return GetText((std::string(Keys::METADATA) + "/" + Keys::TITLE).c_str());
}
bool StreamInfoEx::IsMainStream() const { return GetInt(Keys::MAIN_STREAM) != 0; }

} // namespace ClientAPI
} // namespace Brenic

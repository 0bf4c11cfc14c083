/*
 * Translates analysis requests and replies into Property trees, and trees into length-prefixed
 * bytes, and back. A sender calls a Make function and then Frame; a receiver asks FrameSize
 * whether a whole frame has come, passes its body to Decode and the tree to the matching Read
 * function, which checks types and ranges before it fills the program's own structures. Put and
 * Reader::Get mirror each other byte for byte, and each Make and Read pair shares its child names,
 * so the two halves have to change together.
 */
#include "engine/AnalysisWire.h"

#include "media/MediaSourceInfo.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Brenic {
namespace AnalysisWire {

using Core::Property;

namespace {

// Bounds the recursion of Reader::Get. The root has depth 0, so 33 levels are accepted; Put does
// not check, and a deeper tree can be written but not read.
constexpr int MAX_DEPTH = 32;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// The length counts bytes and no terminator follows, so a text may hold zero bytes, as binary
// preview data can.
void PutText(std::string& out, const std::string& text)
{
    PutU32(out, uint32_t(text.size()));
    out += text;
}

// Writes name, type byte, value, array flag, child count and then the children in the same form.
// The smallest value, nameless and without content, takes 4 + 1 + 1 + 4 = 10 bytes, the figure
// that Reader::Get divides by.
void Put(std::string& out, const Property& p)
{
    PutText(out, p.GetName());
    const Core::PropertyTypes type = p.GetType();
    // The enum's number itself goes out, so both programs must be built with the same numbering.
    out += char(type);
    switch (type) {
    case Core::PROPERTY_TYPE_STRING:
        PutText(out, p.GetString());
        break;
    case Core::PROPERTY_TYPE_INT64:
        PutU64(out, uint64_t(p.GetInt64()));
        break;
    case Core::PROPERTY_TYPE_BOOL:
        out += char(p.GetBool() ? 1 : 0);
        break;
    case Core::PROPERTY_TYPE_DOUBLE: {
        // The bit pattern is sent rather than a text, so the number comes back exactly.
        const double d = p.GetDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof(bits));
        PutU64(out, bits);
        break;
    }
    case Core::PROPERTY_TYPE_RATIO:
        PutU64(out, uint64_t(p.GetRatio().num));
        PutU64(out, uint64_t(p.GetRatio().den));
        break;
    // These two have no value bytes; what a node holds follows as its children.
    case Core::PROPERTY_TYPE_EMPTY:
    case Core::PROPERTY_TYPE_NODE:
        break;
    }
    out += char(p.IsArray() ? 1 : 0);
    PutU32(out, uint32_t(p.Count()));
    for (const Property& child : p.GetChildren())
        Put(out, child);
}

// A cursor over encoded bytes whose reads return false when too little is left. A failed Text or
// Get may already have moved the cursor, so the reader is of no use after a failure. It refers to
// the bytes without copying them, and they must outlive it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_pos == m_bytes.size(); }

    bool U8(uint8_t& v)
    {
        // m_pos does not pass the end, so this subtraction cannot wrap, whereas adding a large
        // length to m_pos could.
        if (m_bytes.size() - m_pos < 1)
            return false;
        v = uint8_t(m_bytes[m_pos++]);
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (m_bytes.size() - m_pos < 4)
            return false;
        v = 0;
        // The step through uint8_t matters: where char is signed, a byte from 0x80 up would
        // otherwise spread its sign over the higher bits.
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(m_bytes[m_pos++])) << (8 * i);
        return true;
    }
    bool U64(uint64_t& v)
    {
        if (m_bytes.size() - m_pos < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(uint8_t(m_bytes[m_pos++])) << (8 * i);
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t size;
        // The length is compared with the bytes left before anything is copied, so a false length
        // does not cause a huge allocation.
        if (!U32(size) || m_bytes.size() - m_pos < size)
            return false;
        text.assign(m_bytes, m_pos, size);
        m_pos += size;
        return true;
    }

    // Reads one value and, by recursion, its children. On false, p may be half filled; Decode
    // therefore reads into a local value.
    bool Get(Property& p, int depth)
    {
        // m_values runs on through the whole tree and is not reset for each branch, so the limit
        // holds for the total.
        if (depth > MAX_DEPTH || ++m_values > MAX_FRAME_VALUES)
            return false;
        std::string name;
        uint8_t type;
        if (!Text(name) || !U8(type))
            return false;
        switch (type) {
        case Core::PROPERTY_TYPE_EMPTY:
            p = Property::MakeEmpty(name);
            break;
        case Core::PROPERTY_TYPE_NODE:
            p = Property(name);
            break;
        case Core::PROPERTY_TYPE_STRING: {
            std::string value;
            if (!Text(value))
                return false;
            p = Property(name, value);
            break;
        }
        case Core::PROPERTY_TYPE_INT64: {
            uint64_t v;
            if (!U64(v))
                return false;
            // The detour through int64_t brings the sign back: eight bytes of 0xFF are read as -1.
            p = Property(name, (long long)int64_t(v));
            break;
        }
        case Core::PROPERTY_TYPE_BOOL: {
            uint8_t v;
            // Put writes 0 or 1; another byte shows that the data is not in step.
            if (!U8(v) || v > 1)
                return false;
            p = Property(name, v == 1);
            break;
        }
        case Core::PROPERTY_TYPE_DOUBLE: {
            uint64_t bits;
            if (!U64(bits))
                return false;
            double d;
            std::memcpy(&d, &bits, sizeof(d));
            p = Property(name, d);
            break;
        }
        case Core::PROPERTY_TYPE_RATIO: {
            uint64_t num, den;
            if (!U64(num) || !U64(den))
                return false;
            p = Property(name, Core::Ratio{int64_t(num), int64_t(den)});
            break;
        }
        // The length of an unknown type's value is unknown too, so reading cannot go on behind it.
        default:
            return false;
        }
        uint8_t isArray;
        uint32_t count;
        if (!U8(isArray) || isArray > 1 || !U32(count))
            return false;
        // Each child takes at least 10 bytes: a count beyond what is left is a lie.
        if (count > (m_bytes.size() - m_pos) / 10)
            return false;
        // Plain values have no children; just a node or an empty property may announce some.
        if (count > 0 && type != Core::PROPERTY_TYPE_NODE && type != Core::PROPERTY_TYPE_EMPTY)
            return false;
        if (isArray)
            p.SetArrayType(true);
        for (uint32_t i = 0; i < count; ++i) {
            Property child;
            if (!Get(child, depth + 1))
                return false;
            p.Add(child);
        }
        return true;
    }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
    size_t m_values = 0;
};

// Counts the value itself and its descendants, the same sum that Reader::Get holds against
// MAX_FRAME_VALUES.
size_t CountValues(const Property& p)
{
    size_t n = 1;
    for (const Property& child : p.GetChildren())
        n += CountValues(child);
    return n;
}

// Typed reads of a reply's children that give a fallback for anything missing or of another type.
int64_t IntOf(const Property& p, const char* name, int64_t fallback = 0)
{
    // A bool is accepted as well, because "external" is sent as one and read back through here.
    const Property* c = p.FindChild(name);
    return c && (c->IsInt64() || c->IsBool()) ? c->GetInt64() : fallback;
}

std::string TextOf(const Property& p, const char* name)
{
    const Property* c = p.FindChild(name);
    return c && c->IsString() ? c->GetString() : std::string();
}

// Writes the children that MakeStream looks for; a stream that is no subtitle has "external"
// false.
Property DescribeStream(const ClientAPI::StreamInfoBase& s)
{
    Property node("stream");
    node.SetChildT("type", int(s.GetMediaType()));
    node.SetChildT("index", s.GetIndex());
    node.SetChildT("duration", (long long)s.GetDuration());
    const auto* subtitle = dynamic_cast<const ClientAPI::StreamInfoSubtt*>(&s);
    node.SetChildT("external", subtitle && subtitle->IsExternal());
    // The codec facts travel as the sole child of a wrapper node, and MakeStream insists on
    // exactly one.
    Property codec("codec");
    codec.Add(s.GetCodecInfo());
    node.SetChild(codec);
    return node;
}

// Null for an unknown type or a missing codec node; MakeStreams leaves such a stream out. The path
// is the receiver's own, as the stream node has none.
SP<const ClientAPI::StreamInfoBase> MakeStream(const Property& node, const ioPath& path)
{
    const Property* codec = node.FindChild("codec");
    if (!codec || codec->Count() != 1 || !codec->GetChild(0).IsNode())
        return nullptr;
    const Property& info = codec->GetChild(0);
    // -1 stands for an index that was not sent.
    const int index = int(IntOf(node, "index", -1));
    const int64_t duration = IntOf(node, "duration");
    switch (IntOf(node, "type")) {
    case ClientAPI::MEDIA_TYPE_VIDEO:
        return MakeSP<ClientAPI::StreamInfoVideo>(path, index, duration, info);
    case ClientAPI::MEDIA_TYPE_AUDIO:
        return MakeSP<ClientAPI::StreamInfoAudio>(path, index, duration, info);
    case ClientAPI::MEDIA_TYPE_SUBTITLE:
        return MakeSP<ClientAPI::StreamInfoSubtt>(path, index, duration, info, IntOf(node, "external") != 0);
    default:
        return nullptr;
    }
}

Property DescribeStreams(const ClientAPI::ConstStreamInfoList& streams)
{
    Property list("streams");
    for (const auto& s : streams)
        if (s)
            list.Add(DescribeStream(*s));
    return list;
}

// A stream that cannot be rebuilt is dropped without failing the reply, so the list may be shorter
// than the one sent.
ClientAPI::ConstStreamInfoList MakeStreams(const Property& reply, const ioPath& path)
{
    ClientAPI::ConstStreamInfoList streams;
    if (const Property* list = reply.FindChild("streams"); list && list->IsNode())
        for (const Property& node : list->GetChildren())
            if (auto s = MakeStream(node, path))
                streams.push_back(s);
    return streams;
}

// These words are the wire form of the kind. A new kind needs a case here and a place in the loop
// of ReadRequest, or it is refused there.
const char* KindName(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Media:
        return "media";
    case RequestKind::Subtitles:
        return "subtitles";
    case RequestKind::Dvd:
        return "dvd";
    }
    return "";
}

Property TextList(const std::string& name, const std::vector<std::string>& texts)
{
    Property list(name);
    list.SetArrayType(true);
    for (const std::string& text : texts)
        list.Add(Property("", text));
    return list;
}

// The strings of a list of at most limit of them; false when it is missing, longer or holds
// anything else.
bool ReadTextList(const Property& p, const char* name, size_t limit, std::vector<std::string>& texts)
{
    const Property* list = p.FindChild(name);
    // The count is tested before any text is copied.
    if (!list || !list->IsNode() || list->Count() > limit)
        return false;
    // The old content goes first and items are added as they are read, so after false the list may
    // be partly filled and is not to be used.
    texts.clear();
    for (const Property& item : list->GetChildren()) {
        if (!item.IsString())
            return false;
        texts.push_back(item.GetString());
    }
    return true;
}

Property IntList(const std::string& name, const std::vector<int>& values)
{
    Property list(name);
    list.SetArrayType(true);
    for (int value : values)
        list.Add(Property("", (long long)value));
    return list;
}

// The integers of a list as long as expected, each -1 or within [low, high]; false when it is
// there and holds anything else. A missing list leaves values as they are (a helper built before
// the list existed).
bool ReadIdList(const Property& p, const char* name, size_t expected, int low, int high, std::vector<int>& values)
{
    const Property* list = p.FindChild(name);
    if (!list)
        return true;
    if (!list->IsNode() || list->Count() != expected)
        return false;
    // Collected apart, so that after false the caller's list is unchanged.
    std::vector<int> read;
    for (const Property& item : list->GetChildren()) {
        if (!item.IsInt64())
            return false;
        const int64_t v = item.GetInt64();
        // Compared as 64 bits before the cast; a large number would otherwise be cut to an int
        // that might fall in range.
        if (v != -1 && (v < low || v > high))
            return false;
        read.push_back(int(v));
    }
    values = std::move(read);
    return true;
}

// A sound codec name of the DVD reader's: letters, digits and underscores, short.
bool IsCodecName(const std::string& name)
{
    // An empty name passes as well, since there is no character to object to.
    return name.size() <= 16 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
           });
}

// A stream's language as the DVD reader gives it: none, or two ASCII letters.
bool IsDvdLanguage(const std::string& code)
{
    if (code.empty())
        return true;
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// An integer child within [low, high]; false when it is missing, of another type or out of bounds.
bool ReadBounded(const Property& p, const char* name, int64_t low, int64_t high, int64_t& value)
{
    const Property* c = p.FindChild(name);
    if (!c || !c->IsInt64())
        return false;
    // Written even when the result is false, so callers use it after true alone.
    value = c->GetInt64();
    return value >= low && value <= high;
}

// The longest time the DVD reader can make of a title's playback time (165 hours and change when
// the digits are not decimal): a week.
constexpr int64_t MAX_DVD_TITLE_US = 7LL * 24 * 3600 * 1000000;

} // namespace

std::string Encode(const Property& property)
{
    std::string out;
    Put(out, property);
    return out;
}

bool Decode(const std::string& bytes, Property& property)
{
    Reader reader(bytes);
    Property p;
    // Bytes left over after the root value are an error too. property changes just on success.
    if (!reader.Get(p, 0) || !reader.AtEnd())
        return false;
    property = std::move(p);
    return true;
}

// The check for a sender before Frame, which tests no limit itself. The value count comes first
// because it spares encoding a tree that has too many values.
bool FitsInFrame(const Property& property)
{
    return CountValues(property) <= MAX_FRAME_VALUES && Encode(property).size() <= MAX_FRAME_BYTES;
}

std::string Frame(const Property& property)
{
    const std::string body = Encode(property);
    std::string out;
    // The prefix counts the body without its own 4 bytes.
    PutU32(out, uint32_t(body.size()));
    return out + body;
}

// Looks without removing anything: 0 while bytes are missing, -1 for a length over the limit,
// otherwise the frame's length with its prefix. For a body of 100 bytes a buffer of 103 gives 0
// and one of 104 or more gives 104.
long long FrameSize(const std::string& buffer)
{
    if (buffer.size() < 4)
        return 0;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(uint8_t(buffer[size_t(i)])) << (8 * i);
    // Refused as soon as the prefix is there, instead of collecting a body of that size first.
    if (size > MAX_FRAME_BYTES)
        return -1;
    return buffer.size() >= 4 + size_t(size) ? 4 + (long long)size : 0;
}

Property MakeRequest(const Request& request)
{
    Property p("request");
    p.SetChildT("kind", KindName(request.kind));
    p.SetChildT("path", request.path.native().string());
    p.SetChildT("width", request.params.width);
    p.SetChildT("height", request.params.height);
    p.SetChildT("percent", request.params.percent);
    p.SetChildT("limit", (long long)request.params.limitUs);
    return p;
}

// Needs a known kind and a path that is not empty. Numbers that are missing or of another type
// keep the value request came with, and request may be partly changed when the result is false.
bool ReadRequest(const Property& p, Request& request)
{
    const std::string kind = TextOf(p, "kind");
    bool known = false;
    for (RequestKind k : {RequestKind::Media, RequestKind::Subtitles, RequestKind::Dvd})
        if (kind == KindName(k)) {
            request.kind = k;
            known = true;
        }
    if (!known)
        return false;
    request.path = ioPath(std::filesystem::path(TextOf(p, "path")));
    request.params.width = int(IntOf(p, "width", request.params.width));
    request.params.height = int(IntOf(p, "height", request.params.height));
    request.params.percent = int(IntOf(p, "percent", request.params.percent));
    request.params.limitUs = IntOf(p, "limit", request.params.limitUs);
    return !request.path.empty();
}

// The "info" child is left out when there is none; ReadMediaReply accepts that for outcomes other
// than OK.
Property MakeMediaReply(const Media::ProbeResult& result)
{
    Property p("media");
    p.SetChildT("outcome", int(result.outcome));
    p.SetChildT("reason", result.reason);
    if (result.info) {
        const ClientAPI::MediaSourceInfo& i = *result.info;
        Property info("info");
        info.SetChildT("format_id", i.GetFormatId());
        info.SetChildT("format_name", i.GetFormatName());
        info.SetChildT("duration", (long long)i.GetFileDuration());
        info.SetChildT("bitrate", (long long)i.GetBitrate());
        info.SetChildT("size", (long long)i.GetFileSize());
        info.SetChild(DescribeStreams(i.GetStreams()));
        Property format("format");
        // Wrapped like a stream's codec facts: one child, which ReadMediaReply checks for.
        format.Add(i.GetSourceFormat());
        info.SetChild(format);
        p.SetChild(info);
    }
    return p;
}

Media::ProbeResult ReadMediaReply(const Property& p, const ioPath& path)
{
    Media::ProbeResult result;
    const int64_t outcome = IntOf(p, "outcome", -1);
    result.reason = TextOf(p, "reason");
    // The number becomes an enum value below, so it must lie between the first and the last
    // outcome. An outcome added after DAMAGED would be refused here until this test is changed.
    if (outcome < int(Media::ProbeOutcome::OK) || outcome > int(Media::ProbeOutcome::DAMAGED)) {
        result.outcome = Media::ProbeOutcome::CANNOT_OPEN;
        result.reason = "The analysis gave no readable answer";
        return result;
    }
    result.outcome = Media::ProbeOutcome(outcome);
    const Property* infoNode = p.FindChild("info");
    if (!infoNode || !infoNode->IsNode()) {
        // OK promises an info, so without one it is turned into a failure. Other outcomes keep
        // their own reason.
        if (result.outcome == Media::ProbeOutcome::OK) {
            result.outcome = Media::ProbeOutcome::CANNOT_OPEN;
            result.reason = "The analysis gave no readable answer";
        }
        return result;
    }
    auto info = MakeSP<ClientAPI::MediaSourceInfo>(path);
    info->SetFormat(TextOf(*infoNode, "format_id"), TextOf(*infoNode, "format_name"));
    info->SetFileDuration(IntOf(*infoNode, "duration"));
    info->SetBitrate(IntOf(*infoNode, "bitrate"));
    // A negative size becomes 0 first; cast directly, -1 would turn into the largest 64-bit
    // number.
    info->SetFileSize(uint64_t(std::max<int64_t>(0, IntOf(*infoNode, "size"))));
    for (const auto& s : MakeStreams(*infoNode, path))
        info->AddStream(s);
    if (const Property* format = infoNode->FindChild("format");
        format && format->Count() == 1 && format->GetChild(0).IsNode()) {
        Property facts = format->GetChild(0);
        // The thumbnail stays only when its sizes fit its bytes: the view reads them as they say.
        using Info = ClientAPI::MediaSourceInfo;
        const Property* data = facts.FindChild(Info::PREVIEW_DATA);
        const int64_t width = IntOf(facts, Info::PREVIEW_WIDTH.c_str());
        const int64_t height = IntOf(facts, Info::PREVIEW_HEIGHT.c_str());
        const int64_t linesize = IntOf(facts, Info::PREVIEW_LINESIZE.c_str());
        // Four bytes a pixel: a picture of 320 by 180 needs a linesize of at least 1280 and, with
        // that, 1280 * 180 = 230400 bytes. The upper limits keep the product at 2^36 or below,
        // well inside 64 bits.
        const bool fits = data && data->IsString() && width > 0 && height > 0 && width <= (1 << 16) &&
                          height <= (1 << 16) && linesize >= 4 * width && linesize <= (1 << 20) &&
                          data->GetString().size() >= size_t(linesize) * size_t(height);
        // The four entries go together, since the data without its sizes, or the sizes without
        // data, would be misread. The other facts stay.
        if (!fits)
            for (const std::string* key : {&Info::PREVIEW_DATA, &Info::PREVIEW_WIDTH, &Info::PREVIEW_HEIGHT,
                                           &Info::PREVIEW_LINESIZE})
                facts.RemoveChild(*key);
        info->GetSourceFormat().CopyDataFrom(facts);
    }
    result.info = info;
    return result;
}

Property MakeSubtitlesReply(const ClientAPI::ConstStreamInfoList& streams, const std::string& error)
{
    Property p("subtitles");
    p.SetChildT("reason", error);
    p.SetChild(DescribeStreams(streams));
    return p;
}

ClientAPI::ConstStreamInfoList ReadSubtitlesReply(const Property& p, const ioPath& path, std::string& error)
{
    error = TextOf(p, "reason");
    ClientAPI::ConstStreamInfoList streams = MakeStreams(p, path);
    // An empty list always leaves with a reason; the helper's own one is kept when it sent one.
    if (streams.empty() && error.empty())
        error = "The file holds no subtitles";
    return streams;
}

// Without a dvd the reply is just the reason. The absence of "titles" is what tells ReadDvdReply
// that the analysis failed.
Property MakeDvdReply(const Media::DvdInfo* dvd, const std::string& error, const Media::ProbeResult& mainTitle)
{
    Property p("dvd");
    p.SetChildT("reason", error);
    if (!dvd)
        return p;
    p.SetChildT("folder", dvd->videoTsFolder.native().string());
    Property titles("titles");
    titles.SetArrayType(true);
    for (const Media::DvdTitle& t : dvd->titles) {
        Property title("title");
        title.SetChildT("number", t.number);
        title.SetChildT("set", t.titleSet);
        title.SetChildT("duration", (long long)t.durationUs);
        title.SetChild(TextList("audio", t.audioLanguages));
        title.SetChild(TextList("subtitles", t.subtitleLanguages));
        // The streams' ids and sound facts, where the reader gave them for every stream.
        const size_t sounds = t.audioLanguages.size();
        // Sent together or not at all: the reader wants one entry for each sound stream and fills
        // in defaults when the lists are absent.
        if (t.audioIds.size() == sounds && t.audioCodecs.size() == sounds && t.audioChannels.size() == sounds) {
            title.SetChild(IntList("audioIds", t.audioIds));
            title.SetChild(TextList("audioCodecs", t.audioCodecs));
            title.SetChild(IntList("audioChannels", t.audioChannels));
        }
        if (t.subtitleIds.size() == t.subtitleLanguages.size())
            title.SetChild(IntList("subtitleIds", t.subtitleIds));
        titles.Add(title);
    }
    p.SetChild(titles);
    // A position in the titles list counted from 0, not the title's number.
    p.SetChildT("main", (long long)dvd->mainTitle);
    std::vector<std::string> vobs;
    for (const ioPath& vob : dvd->vobFiles)
        vobs.push_back(vob.native().string());
    p.SetChild(TextList("vobs", vobs));
    Property media = MakeMediaReply(mainTitle);
    media.SetName("media");
    p.SetChild(media);
    return p;
}

// Checks the whole reply before it touches dvd and mainTitle, so a refused reply leaves both as
// they were.
bool ReadDvdReply(const Property& p, const ioPath& videoTsFolder, Media::DvdInfo& dvd, Media::ProbeResult& mainTitle,
                  std::string& error)
{
    const std::string reason = TextOf(p, "reason");
    const Property* titles = p.FindChild("titles");
    if (!titles) {
        error = reason.empty() ? "The analysis gave no readable answer" : reason;
        return false;
    }
    // Set in advance, so that the returns below carry it; success replaces it with the helper's
    // own reason.
    error = "The analysis of the DVD gave no readable answer";
    Media::DvdInfo read;
    read.videoTsFolder = ioPath(std::filesystem::path(TextOf(p, "folder")));
    // The reply must name the folder that the caller found itself.
    if (videoTsFolder.empty() || read.videoTsFolder.native() != videoTsFolder.native())
        return false;
    if (!titles->IsNode() || titles->Count() == 0 || titles->Count() > MAX_DVD_TITLES)
        return false;
    for (const Property& node : titles->GetChildren()) {
        Media::DvdTitle t;
        int64_t number, set, duration;
        // The set number goes into a file name with two digits, hence at most 99.
        if (!node.IsNode() || !ReadBounded(node, "number", 1, int64_t(MAX_DVD_TITLES), number) ||
            !ReadBounded(node, "set", 1, 99, set) || !ReadBounded(node, "duration", 0, MAX_DVD_TITLE_US, duration) ||
            !ReadTextList(node, "audio", MAX_DVD_AUDIO_STREAMS, t.audioLanguages) ||
            !ReadTextList(node, "subtitles", MAX_DVD_SUBTITLE_STREAMS, t.subtitleLanguages))
            return false;
        for (const auto* languages : {&t.audioLanguages, &t.subtitleLanguages})
            if (!std::all_of(languages->begin(), languages->end(), IsDvdLanguage))
                return false;
        // The streams' ids and sound facts; a helper that sends none gives the numbering of a
        // DVD whose streams are in order, its sound AC-3.
        const size_t sounds = t.audioLanguages.size();
        const size_t pictures = t.subtitleLanguages.size();
        // The defaults go in first, because ReadIdList leaves its list alone when the child is
        // missing.
        for (size_t k = 0; k < sounds; ++k) {
            t.audioIds.push_back(Media::DvdAudioStreamId(0, int(k)));
            t.audioCodecs.push_back("ac3");
            t.audioChannels.push_back(0);
        }
        for (size_t k = 0; k < pictures; ++k)
            t.subtitleIds.push_back(Media::DvdSubtitleStreamId(int(k)));
        // The bounds are 128 to 455 for sound ids and 32 to 63 for subtitle ids, and -1 passes in
        // all three lists. The count must match the languages read above, so that one index fits
        // the parallel lists.
        if (!ReadIdList(node, "audioIds", sounds, 0x80, 0x1C7, t.audioIds) ||
            !ReadIdList(node, "audioChannels", sounds, 0, 8, t.audioChannels) ||
            !ReadIdList(node, "subtitleIds", pictures, 0x20, 0x3F, t.subtitleIds))
            return false;
        // A missing list keeps the "ac3" defaults. One that is there replaces them, so its length
        // is tested as well: the limit alone would let a shorter list through.
        if (node.FindChild("audioCodecs") &&
            (!ReadTextList(node, "audioCodecs", sounds, t.audioCodecs) || t.audioCodecs.size() != sounds ||
             !std::all_of(t.audioCodecs.begin(), t.audioCodecs.end(), IsCodecName)))
            return false;
        // A second, finer test of the ids that lie within the bounds above.
        if (!std::all_of(t.audioIds.begin(), t.audioIds.end(),
                         [](int id) { return id == -1 || Media::IsDvdAudioStreamId(id); }))
            return false;
        t.number = int(number);
        t.titleSet = int(set);
        t.durationUs = duration;
        read.titles.push_back(std::move(t));
    }
    int64_t main;
    // There is at least one title here, so the upper bound is not negative: three titles allow 0
    // to 2.
    if (!ReadBounded(p, "main", 0, int64_t(read.titles.size()) - 1, main))
        return false;
    read.mainTitle = size_t(main);
    // The reader takes the longest title for the main one.
    for (const Media::DvdTitle& t : read.titles)
        if (t.durationUs > read.titles[read.mainTitle].durationUs)
            return false;
    // Only the main title set's own files, VTS_nn_1.VOB onwards, in the DVD's folder.
    std::vector<std::string> vobs;
    // An empty list is refused because front() is used below.
    if (!ReadTextList(p, "vobs", MAX_DVD_VOB_FILES, vobs) || vobs.empty())
        return false;
    // Each name is built here and compared with the one sent. For title set 2 the list must read
    // VTS_02_1.VOB, VTS_02_2.VOB and so on; a gap, another order or another folder fails.
    for (size_t k = 0; k < vobs.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "VTS_%02d_%d.VOB", read.titles[read.mainTitle].titleSet, int(k + 1));
        const std::filesystem::path expected = videoTsFolder.native() / name;
        if (vobs[k] != expected.string())
            return false;
        read.vobFiles.emplace_back(expected);
    }
    const Property* media = p.FindChild("media");
    if (!media || !media->IsNode())
        return false;
    // The main title's analysis is tied to the first VOB file. If that part is unreadable,
    // mainTitle says CANNOT_OPEN while the title tables are still accepted.
    mainTitle = ReadMediaReply(*media, read.vobFiles.front());
    dvd = std::move(read);
    error = reason;
    return true;
}

} // namespace AnalysisWire
} // namespace Brenic

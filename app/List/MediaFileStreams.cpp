/*
 * Builds the label lists from which a source file's audio, video or subtitle stream is picked, and
 * finds the entry that stands for the enabled stream. FillStreamList calls a label function once
 * per stream and puts a "none" entry after the last one. The label functions don't read the
 * engine's codec facts directly: GetSourceDescription first rewrites them into a property tree
 * under the preset format's tag names, and the small readers take text and numbers from that tree.
 * GetSelectedStream answers with a position in the same stream list, so it fits the labels only if
 * both calls get the same streams in the same order. Nothing is kept between calls.
 */
#include "List/MediaFileStreams.h"

#include "core/CallStack.h"
#include "media/CoreManager.h"
#include "media/MediaInfoKeys.h"
#include "presets/IFormat.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecSubtitle.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/IFormatFile.h"
#include "util/FormatBitrate.h"

#include <QObject>

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace Brenic {

namespace {

namespace Keys = ClientAPI::Keys;

// A missing child and a child of another type both give an empty string, so callers need no check
// of their own.
std::string ReadString(const Core::Property& node, const std::string& name)
{
    const Core::Property* child = node.FindChild(name);
    return child && child->IsString() ? child->GetString() : std::string();
}

// Gives 0 for a missing child or one of another type, so a caller can't tell an unknown value from
// a real 0.
long long ReadInt(const Core::Property& node, const std::string& name)
{
    const Core::Property* child = node.FindChild(name);
    return child && (child->IsInt64() || child->IsBool()) ? child->GetInt64() : 0;
}

QString Translated(const Core::DomainLocalizationManager& translator, const std::string& text)
{
    return QString::fromUtf8(translator.Translate(text).c_str());
}

// The metadata text of a source description; empty when absent.
std::string MetadataText(const Core::Property& description, const std::string& name)
{
    const Core::Property* metadata = description.FindChild(Conf::IFormat::TAG_METADATA);
    return metadata ? ReadString(*metadata, name) : std::string();
}

} // namespace

// Replaces whatever labels and map held. With two streams the labels are at 0 and 1, noneIndex
// becomes 2, and map is {0:0, 1:1, 2:NONE_ENTRY}; with no streams the "none" entry is alone at 0.
void MediaFileStreams::FillStreamList(const ioPath& sourcePath, const ClientAPI::ConstStreamInfoList& streams,
                                      QStringList& labels, std::map<int, int>& map, const LabelFunction& labelOf,
                                      const QString& noneText, int& noneIndex)
{
    const Core::DomainLocalizationManager& coreTexts =
        Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
    const Core::DomainLocalizationManager& languageNames = Core::GetLocalizationManagerForDomain("languages");
    labels.clear();
    map.clear();
    for (size_t i = 0; i < streams.size(); ++i) {
        // The ordinal handed to the label function counts from 1, as it may be shown to the user,
        // while the map's keys and values count from 0.
        labels.append(labelOf(sourcePath, coreTexts, languageNames, streams[i], int(i) + 1));
        map[int(i)] = int(i);
    }
    // Taken before noneText is appended, so the size is the index the "none" entry is about to
    // get.
    noneIndex = labels.size();
    labels.append(noneText);
    map[noneIndex] = NONE_ENTRY;
}

QString MediaFileStreams::GetLabelForAudioStream(const ioPath&, const Core::DomainLocalizationManager& coreTexts,
                                                 const Core::DomainLocalizationManager& languageNames,
                                                 const SP<const ClientAPI::StreamInfoBase>& stream, int)
{
    const Core::Property description = GetSourceDescription(stream);
    const std::string language = MetadataText(description, Conf::IFormatCodec::TAG_LANGUAGE);
    // An untagged language stays an empty part and is not sent to the translator.
    const QString languagePart = language.empty() ? QString() : Translated(languageNames, language);
    const QString codecPart = Translated(coreTexts, ReadString(description, Conf::IFormatCodec::TAG_CODEC_ID));
    // The four-argument arg() fills all places in one pass, so a percent sign inside one part
    // can't be taken for a place marker. simplified() then removes the spaces that empty parts
    // leave behind.
    return QString("%1 %2 %3 %4")
        .arg(languagePart, codecPart, Util::FormatBitrate(ReadInt(description, Conf::IFormatCodec::TAG_BITRATE)),
             FormatLayout(ReadString(description, Conf::IFormatCodecAudio::TAG_LAYOUT)))
        .simplified();
}

QString MediaFileStreams::GetLabelForVideoStream(const ioPath&, const Core::DomainLocalizationManager& coreTexts,
                                                 const Core::DomainLocalizationManager&,
                                                 const SP<const ClientAPI::StreamInfoBase>& stream, int)
{
    const Core::Property description = GetSourceDescription(stream);
    const QString codecPart = Translated(coreTexts, ReadString(description, Conf::IFormatCodec::TAG_CODEC_ID));
    // Width and height are read as numbers, so a stream whose size is not known shows 0x0 here.
    return QString("%1 %2x%3 %4")
        .arg(codecPart)
        .arg(ReadInt(description, Conf::IFormatCodecVideo::TAG_WIDTH))
        .arg(ReadInt(description, Conf::IFormatCodecVideo::TAG_HEIGHT))
        .arg(Util::FormatBitrate(ReadInt(description, Conf::IFormatCodec::TAG_BITRATE)))
        .simplified();
}

QString MediaFileStreams::GetLabelForSubtitleStream(const ioPath& sourcePath,
                                                    const Core::DomainLocalizationManager& coreTexts,
                                                    const Core::DomainLocalizationManager& languageNames,
                                                    const SP<const ClientAPI::StreamInfoBase>& stream, int ordinal)
{
    const ioPath streamPath = ClientAPI::GetSourceFilePath(stream);
    // A stream that comes from a file other than the source is labelled by that file's name alone;
    // its metadata and codec are not looked at.
    if (streamPath != sourcePath)
        return streamPath.filename().ToQString();

    const Core::Property description = GetSourceDescription(stream);
    const std::string language = MetadataText(description, Conf::IFormatCodec::TAG_LANGUAGE);
    const QString languageName = language.empty() ? QString() : Translated(languageNames, language);
    // The brackets are added only around a name that exists, otherwise an empty "[]" would show
    // and the test for the fallback title below would fail.
    const QString languagePart = languageName.isEmpty() ? QString() : QString("[%1]").arg(languageName);
    QString titlePart = QString::fromUtf8(MetadataText(description, Conf::IFormatFile::TAG_TITLE).c_str());
    const QString authorPart =
        QString::fromUtf8(MetadataText(description, Conf::IFormatCodecSubtitle::TAG_SUBTITLE_AUTHOR).c_str());
    // The codec doesn't count as a description: a third stream with only a codec name becomes
    // "Subtitles #3 (codec)".
    if (titlePart.isEmpty() && languagePart.isEmpty() && authorPart.isEmpty())
        titlePart = QObject::tr("Subtitles #%1").arg(ordinal);
    const QString codecName = Translated(coreTexts, ReadString(description, Conf::IFormatCodec::TAG_CODEC_ID));
    const QString codecPart = codecName.isEmpty() ? QString() : QString("(%1)").arg(codecName);
    return QString("%1 %2 %3 %4").arg(titlePart, languagePart, authorPart, codecPart).simplified();
}

// Only the first enabled stream decides the selection; further ones are ignored. An enabled stream
// that is null or not in the list makes FindStream throw rather than fall back to noneIndex.
int MediaFileStreams::GetSelectedStream(const ClientAPI::ConstStreamInfoList& streams,
                                        const ClientAPI::ConstStreamInfoList& enabled, int noneIndex)
{
    if (enabled.empty())
        return noneIndex;
    return FindStream(streams, enabled.front());
}

// Compares by the source-stream predicate, not by pointer, so enabled may be a different object
// from the one in the list. The first match wins.
int MediaFileStreams::FindStream(const ClientAPI::ConstStreamInfoList& streams,
                                 const SP<const ClientAPI::StreamInfoBase>& enabled)
{
    if (!enabled)
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("enabledStream is NULL")));
    for (size_t i = 0; i < streams.size(); ++i) {
        if (ClientAPI::IsEqualTo(streams[i], enabled, ClientAPI::IsSourceStreamMatch::Predicate()))
            return int(i);
    }
    BOOST_THROW_EXCEPTION(AddStack(std::logic_error("enabledStream is not found in streamList")));
}

// A null stream gives an unnamed, childless property, which the readers turn into empty texts and
// zeros. Types other than video and audio also stay unnamed but do get the common children and the
// metadata.
Core::Property MediaFileStreams::GetSourceDescription(const SP<const ClientAPI::StreamInfoBase>& stream)
{
    Core::Property description;
    if (!stream)
        return description;
    const Core::Property facts = stream->GetCodecInfo();
    const ClientAPI::MediaType type = stream->GetMediaType();
    if (type == ClientAPI::MEDIA_TYPE_VIDEO)
        description.SetName(Conf::IFormatCodecVideo::TAG_FORMAT_CODEC_VIDEO);
    else if (type == ClientAPI::MEDIA_TYPE_AUDIO)
        description.SetName(Conf::IFormatCodecAudio::TAG_FORMAT_CODEC_AUDIO);

    // Codec id and bitrate are written even when the facts lack them, as an empty text and 0.
    description.SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, ReadString(facts, Keys::CODEC_ID));
    description.SetChildT(Conf::IFormatCodec::TAG_BITRATE, ReadInt(facts, Keys::BITRATE));
    const Core::Property* main = facts.FindChild(Keys::MAIN_STREAM);
    // True only for a bool child that is set; a missing or differently typed one counts as false.
    description.SetChildT(Conf::IFormatCodec::TAG_MAIN_STREAM, main && main->IsBool() && main->GetBool());
    if (type == ClientAPI::MEDIA_TYPE_VIDEO) {
        // The size is written as a pair or not at all, so a description never holds a width
        // without a height.
        if (facts.FindChild(Keys::WIDTH) && facts.FindChild(Keys::HEIGHT)) {
            description.SetChildT(Conf::IFormatCodecVideo::TAG_WIDTH, ReadInt(facts, Keys::WIDTH));
            description.SetChildT(Conf::IFormatCodecVideo::TAG_HEIGHT, ReadInt(facts, Keys::HEIGHT));
        }
    } else if (type == ClientAPI::MEDIA_TYPE_AUDIO) {
        description.SetChildT(Conf::IFormatCodecAudio::TAG_LAYOUT, ReadString(facts, Keys::LAYOUT));
    }

    Core::Property metadata(Conf::IFormat::TAG_METADATA);
    if (const Core::Property* source = facts.FindChild(Keys::METADATA)) {
        // Pairs each key of the engine's metadata with the preset tag it is stored under, the tag
        // that MetadataText later looks up.
        const std::pair<const char*, const std::string*> names[] = {
            {Keys::LANGUAGE, &Conf::IFormatCodec::TAG_LANGUAGE},
            {Keys::TITLE, &Conf::IFormatFile::TAG_TITLE},
            {Keys::AUTHOR, &Conf::IFormatCodecSubtitle::TAG_SUBTITLE_AUTHOR},
        };
        for (const auto& name : names) {
            const std::string text = ReadString(*source, name.first);
            // Empty texts are left out, so a tag that is present in the result always has a value.
            if (!text.empty())
                metadata.SetChildT(*name.second, text);
        }
    }
    // The metadata node is added even when it has no children.
    description.SetChild(metadata);
    return description;
}

// Looks up the "core" domain itself, so callers pass just the layout id; an empty id gives an
// empty text without a lookup.
QString FormatLayout(const std::string& layout)
{
    if (layout.empty())
        return QString();
    return Translated(Core::GetLocalizationManagerForDomain("core"), layout);
}

} // namespace Brenic

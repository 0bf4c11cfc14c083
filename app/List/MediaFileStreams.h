// The stream labels of a list row and the helpers behind them: one label per source stream of a
// kind, a label-to-stream map with the "none" entry, the position of the selected stream, and the
// source description of a stream under the preset keys.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"
#include "media/Localization.h"
#include "media/StreamInfoBase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace Brenic {

class MediaFileStreams {
public:
    using LabelFunction = std::function<QString(const ioPath& sourcePath, const Core::DomainLocalizationManager& coreTexts,
                                                const Core::DomainLocalizationManager& languageNames,
                                                const SP<const ClientAPI::StreamInfoBase>& stream, int ordinal)>;

    // Map values of the entries that are not streams.
    static constexpr int NONE_ENTRY = -1;
    static constexpr int ADD_SUBTITLE_ENTRY = -2;

    // Replaces labels and map: one label per stream (label i maps to stream i), then the "none"
    // text, mapped to NONE_ENTRY, whose position goes to noneIndex.
    static void FillStreamList(const ioPath& sourcePath, const ClientAPI::ConstStreamInfoList& streams,
                               QStringList& labels, std::map<int, int>& map, const LabelFunction& labelOf,
                               const QString& noneText, int& noneIndex);

    // "language codec bitrate layout"; missing parts leave no blanks.
    static QString GetLabelForAudioStream(const ioPath& sourcePath, const Core::DomainLocalizationManager& coreTexts,
                                          const Core::DomainLocalizationManager& languageNames,
                                          const SP<const ClientAPI::StreamInfoBase>& stream, int ordinal);
    // "codec WxH bitrate".
    static QString GetLabelForVideoStream(const ioPath& sourcePath, const Core::DomainLocalizationManager& coreTexts,
                                          const Core::DomainLocalizationManager& languageNames,
                                          const SP<const ClientAPI::StreamInfoBase>& stream, int ordinal);
    // "title [language] author (codec)", "Subtitles #n (codec)" without any of the first three,
    // or the file name of an external subtitle file.
    static QString GetLabelForSubtitleStream(const ioPath& sourcePath, const Core::DomainLocalizationManager& coreTexts,
                                             const Core::DomainLocalizationManager& languageNames,
                                             const SP<const ClientAPI::StreamInfoBase>& stream, int ordinal);

    // The position in streams of the first enabled stream; noneIndex when none is enabled. An
    // enabled stream that is null or not listed throws (std::invalid_argument, std::logic_error).
    static int GetSelectedStream(const ClientAPI::ConstStreamInfoList& streams,
                                 const ClientAPI::ConstStreamInfoList& enabled, int noneIndex);
    // The position in streams of the stream describing the same source stream; throws as above.
    static int FindStream(const ClientAPI::ConstStreamInfoList& streams,
                          const SP<const ClientAPI::StreamInfoBase>& enabled);

    // The stream's codec facts under the preset keys: named IFormatCodecVideo::TAG_FORMAT_CODEC_VIDEO
    // or IFormatCodecAudio::TAG_FORMAT_CODEC_AUDIO (unnamed for other kinds), with TAG_CODEC_ID,
    // TAG_BITRATE, TAG_MAIN_STREAM, TAG_WIDTH/TAG_HEIGHT or TAG_LAYOUT, and IFormat::TAG_METADATA
    // holding the language, title and author that the file gives. An empty node for a null stream.
    static Core::Property GetSourceDescription(const SP<const ClientAPI::StreamInfoBase>& stream);
};

// A channel layout's name in the current language.
QString FormatLayout(const std::string& layout);

} // namespace Brenic

// The output size an item can be given: which output stream is sized, its automatic and preset
// bitrates and the bitrates it may take, and the quality level the selected bitrate stands for.
// Shared by the list's rows (their quality text) and the output size popup, so that both read
// the same level without building a widget.
#pragma once

#include "core/RefCount.h"
#include "media/StreamInfoBase.h"

#include <QString>

#include <string>

namespace Brenic {

class TranscoderDataItemInfo;
class TranscoderModel;

// Built-in bitrate bounds (bit/s), used where the codec gives no range of its own.
inline constexpr long long kMinVideoBitrate = 100000;
inline constexpr long long kMinAudioBitrate = 64000;
inline constexpr long long kMaxVideoBitrate = 65000000;
inline constexpr long long kMaxAudioBitrate = 320000;

struct OutputBitratePlan {
    // Index of the sized stream in the item's current preset; -1 when no output stream has an
    // enabled source stream of its type. Video is preferred over audio.
    int streamIndex = -1;
    // Conf::IPreset::STREAM_TYPE_VIDEO or STREAM_TYPE_AUDIO; empty without a stream.
    std::string streamType;
    // The enabled source stream feeding the sized stream.
    SP<const ClientAPI::StreamInfoBase> source;
    // The sized stream's codec node has a bitrate mode, so its size can be chosen.
    bool bitrateModeSupported = false;
    // What the stream gets with its bitrate chosen from the source; when that falls on one of
    // the bounds, the middle of the bounds instead.
    long long automaticBitrate = 0;
    // What the preset's own settings give the stream; a stream the fast lossless mode copies
    // keeps its own bit rate.
    long long presetBitrate = 0;
    // The bitrates the stream may take: the codec's allowed range (else the built-in bounds),
    // the upper one capped at 65 Mbit/s, or 1.2 times a higher preset bitrate. 0 without a stream.
    long long minimumBitrate = 0;
    long long maximumBitrate = 0;
};

OutputBitratePlan GetOutputBitratePlan(const TranscoderDataItemInfo& item);

// The bitrate bounds of a codec (codec key, codec id) for a stream type and a preset bitrate:
// the codec's allowed range when it has one with two different ends, else the built-in bounds of
// the type, the upper bound capped as OutputBitratePlan says.
std::pair<long long, long long> GetCodecBitrateBounds(const std::string& codecKey, const std::string& codecId,
                                                      const std::string& streamType, long long presetBitrate);

// The level of the item as it stands: its sized stream's preset bitrate against its automatic
// bitrate. -1 for an unknown item or one without a sized stream.
int GetItemQualityLevel(const TranscoderDataItemInfo& item);
int GetItemQualityLevel(TranscoderModel& model, const std::string& uid);

// 1 to 5 by the ratio of a selected to an automatic bitrate (at most 0.25, 0.5, 1, 2, above 2);
// -1 when the automatic bitrate is zero or less.
int QualityLevelForBitrates(long long selected, long long automatic);

// "Low", "Normal", "Good", "High", "Best" for 1 to 5, "Undefined" otherwise.
QString GetQualityLevelName(int level);

} // namespace Brenic

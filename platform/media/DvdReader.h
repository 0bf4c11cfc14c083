// Reads the titles of a DVD folder (VIDEO_TS) with libdvdread and picks the main title.
#pragma once

#include "core/ioPath.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brenic {
namespace Media {

struct DvdTitle {
    int number = 0;        // 1-based title number
    int titleSet = 0;      // VTS number
    int64_t durationUs = 0;
    std::vector<std::string> audioLanguages;     // one per audio stream ("" when unset)
    std::vector<std::string> subtitleLanguages;  // one per subpicture stream
    // What the title's program chain and the set's tables say of each stream, in the same order:
    // its id in the program stream (DvdAudioStreamId, DvdSubtitleStreamId; -1 where the title
    // does not carry it), and of a sound stream its codec (FFmpeg's name) and channel count.
    std::vector<int> audioIds;
    std::vector<std::string> audioCodecs;
    std::vector<int> audioChannels;
    std::vector<int> subtitleIds;
};

// The id FFmpeg's program stream reader gives a DVD's sound stream of that number (0-7) in the
// format the tables name (0 AC-3, 2 and 3 MPEG audio, 4 LPCM, 6 DTS), and its codec name; -1
// and "" for another format.
int DvdAudioStreamId(int format, int number);
std::string DvdAudioCodec(int format);
// The id of a subpicture stream of that number (0-31).
inline int DvdSubtitleStreamId(int number) { return 0x20 + number; }
// Whether an id is one of a DVD's sound or subpicture streams.
bool IsDvdAudioStreamId(int id);
inline bool IsDvdSubtitleStreamId(int id) { return id >= 0x20 && id <= 0x3F; }

struct DvdInfo {
    ioPath videoTsFolder;
    std::vector<DvdTitle> titles;
    size_t mainTitle = 0;          // index into titles: the longest one
    std::vector<ioPath> vobFiles;  // the main title set's VOB files in order
};

// The VIDEO_TS folder for a path that is one or holds one; empty when there is none.
ioPath FindVideoTsFolder(const ioPath& path);

// The VOB files of the title set that the given VOB file (VTS_nn_k.VOB) belongs to, in order
// (VTS_nn_1.VOB to VTS_nn_9.VOB, up to the first missing); empty for any other name.
std::vector<ioPath> TitleSetParts(const ioPath& vob);

// False with error set when the folder is not a readable DVD. Where the reader cannot open the
// folder by its name, error is DVD_FOLDER_NOT_OPENED.
bool ReadDvd(const ioPath& path, DvdInfo& info, std::string& error);
inline constexpr const char* DVD_FOLDER_NOT_OPENED = "The DVD cannot be opened";

// Whether the path is the cause when a DVD cannot be read: its name leads nowhere that can be
// opened (missing, too long, a loop of links, no access), or the reader failed to open it by it
// (error as ReadDvd gave it). False for a folder that opens but holds no readable DVD.
bool IsDvdPathFault(const ioPath& path, const std::string& error);

// What a title set's tables say of its picture subtitles: their 16 colours (the subtitle colour
// table of the set's longest program chain, the title played, as 0xRRGGBB) and the language of
// each subpicture stream ("" when unset).
struct DvdSubtitleTables {
    std::array<uint32_t, 16> palette{};
    std::vector<std::string> languages;
    // The languages of the sound streams by their ids (DvdAudioStreamId), "" when unset.
    std::vector<std::pair<int, std::string>> audioLanguages;
};

// False when the VOB file is no title set part of a readable DVD folder, or its tables cannot be read.
bool ReadSubtitleTables(const ioPath& vob, DvdSubtitleTables& tables);

// A colour table entry of the DVD's tables (0x00YYCrCb, video range) as 0xRRGGBB.
uint32_t DvdColourToRgb(uint32_t yCrCb);

// DVD playback time (BCD hours, minutes, seconds, frames) in microseconds.
int64_t DvdTimeToMicroseconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frameU);

} // namespace Media
} // namespace Brenic

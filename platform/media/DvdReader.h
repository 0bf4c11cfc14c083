// Reads the titles of a DVD folder (VIDEO_TS) with libdvdread and picks the main title.
#pragma once

#include "core/ioPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brenic {
namespace Media {

struct DvdTitle {
    int number = 0;        // 1-based title number
    int titleSet = 0;      // VTS number
    int64_t durationUs = 0;
    std::vector<std::string> audioLanguages;     // one per audio stream ("" when unset)
    std::vector<std::string> subtitleLanguages;  // one per subpicture stream
};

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

// False with error set when the folder is not a readable DVD.
bool ReadDvd(const ioPath& path, DvdInfo& info, std::string& error);

// DVD playback time (BCD hours, minutes, seconds, frames) in microseconds.
int64_t DvdTimeToMicroseconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frameU);

} // namespace Media
} // namespace Brenic

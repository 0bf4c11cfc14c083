// Opens a job's input as the conversion reads it: its file, or its parts read in order as one,
// with the streams it names by id (a DVD title's) found.
#pragma once

#include "media/ConversionJob.h"
#include "media/FormatHandles.h"

#include <cstdint>
#include <string>

namespace Brenic {
namespace Media {

// Opens the input (file protocol only) and reads its stream information; then, where the input
// names its streams by id, finds them (ResolveStreamIds). Null with error set when it cannot be
// opened.
// readAheadBytes bounds how far ResolveStreamIds reads for a stream not met yet (-1: to the end).
InputFormatPtr OpenConversionInput(ConversionInput& input, std::string& error, int64_t readAheadBytes = -1);

// The streams an input names by id become its audioStreams and subtitleStream. A program
// stream's reader makes a stream only at its first packet: a stream not met yet is read ahead
// for (to the end of the input at most), its sound's facts learnt from its first frame, and the
// input read again from its start. A named stream the input never holds is left out. A DVD
// title's sound streams get the languages of its tables where they have none. False when the
// input cannot be read back to its start. With readAheadBytes >= 0 it reads at most about that
// many bytes ahead: a stream not met by then is left out (a decision that must not wait long).
bool ResolveStreamIds(AVFormatContext* ctx, ConversionInput& input, std::string& error,
                      int64_t readAheadBytes = -1);

} // namespace Media
} // namespace Brenic

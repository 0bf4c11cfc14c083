// One conversion as the worker program runs it: the inputs with their chosen streams and kept
// intervals, the output paths, the output settings and the mode. Travels as a job file.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"
#include "media/CompositionEffects.h"
#include "media/OutputSettings.h"

#include <cstdint>
#include <vector>

namespace Brenic {
namespace Media {

// A kept part of an input, in microseconds of the input's own time line.
struct KeptInterval {
    int64_t start = 0;
    int64_t end = 0;
    friend bool operator==(const KeptInterval& a, const KeptInterval& b) { return a.start == b.start && a.end == b.end; }
};

struct ConversionInput {
    ioPath path;
    int videoStream = -1;                  // stream index in the file, -1 for none
    int coverStream = -1;                  // the cover art (attached picture) of a sound file, -1 for none
    std::vector<int> audioStreams;         // stream indexes in the file, in output order
    int subtitleStream = -1;               // -1 for none
    ioPath externalSubtitles;              // a subtitle file used instead of an embedded stream
    // A DVD title's streams named by their ids in the program stream (its reader makes a stream
    // only where it meets its first packet, which may come late in the title): when given, they
    // stand for audioStreams and subtitleStream, whose indexes the input's opening finds.
    std::vector<int> audioStreamIds;       // in output order
    int subtitleStreamId = -1;             // -1 for none
    std::vector<KeptInterval> keptIntervals;  // empty keeps the whole input
    std::vector<ioPath> parts;             // files read in order as one input (a DVD title's VOB files); empty: path
    int64_t duration = 0;                  // the input's known duration in microseconds (a DVD title's); 0: from the file
    bool encodeVideo = false;              // the user chose the picture's size or quality: never copied
    bool encodeAudio = false;              // the same for the sound
    CompositionVideoEffects videoEffects;  // the item's picture effects (crop, turn, colours, ...)
    CompositionAudioEffects audioEffects;  // the item's sound effects (volume, normalisation, gate)
};

enum class ConversionMode {
    Transcode,  // decode, process, encode
    Remux,      // copy the packets of the chosen streams that fit the output, convert the others
    Join,       // every input, fitted to one picture and sound, one after another
};

struct ConversionJob {
    std::vector<ConversionInput> inputs;
    ioPath outputPath;           // the final name; the runner renames to it
    ioPath temporaryOutputPath;  // what the worker writes
    // The runner renames the finished output over a file at outputPath (never over an input); false:
    // the output takes a free name beside it. Only the runner reads it (not in the job file).
    bool replaceExisting = false;
    // The job's private folder for the files of its passes (a stabilisation's motions); empty:
    // the conversion makes one of its own and removes it.
    ioPath workFolder;
    OutputSettings settings;
    ConversionMode mode = ConversionMode::Transcode;

    Core::Property ToProperty() const;
    // Unknown keys are ignored, missing ones keep their defaults.
    static ConversionJob FromProperty(const Core::Property& property);

    // The job file (Core::PropertySerializer text). Save writes a new name and renames it over
    // the path; both throw Core::IOException, Load also Core::PropertySerializerException.
    void SaveToFile(const ioPath& path) const;
    static ConversionJob LoadFromFile(const ioPath& path);
};

} // namespace Media
} // namespace Brenic

// Writes the two end-of-run sounds as 16-bit mono PCM WAV files: a rising pair of soft bell tones
// for success, a falling pair of lower tones for an error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

struct Note {
    double frequency;
    double start;     // seconds
    double length;    // seconds
};

// Adds the notes into one floating-point buffer and converts it at the end. A total of 0.95 s
// gives 41895 samples; a note reaching past that is cut off.
std::vector<int16_t> Render(const std::vector<Note>& notes, double total)
{
    std::vector<double> mix(size_t(total * RATE), 0.0);
    for (const Note& n : notes) {
        const size_t first = size_t(n.start * RATE);
        const size_t count = size_t(n.length * RATE);
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = double(i) / RATE;
            // Short attack, exponential decay: a bell-like tone with a quiet octave above.
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * 6.0);
            const double wave = std::sin(2 * PI * n.frequency * t) + 0.25 * std::sin(4 * PI * n.frequency * t);
            // Added, not assigned, so overlapping notes sound together. One note peaks below 0.35
            // x 1.25 = 0.4375, so two stay under 1.
            mix[first + i] += 0.35 * envelope * wave;
        }
    }
    // Values are clamped before the cast, since converting a double outside the range of int16_t
    // is undefined.
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = int16_t(std::max(-1.0, std::min(1.0, mix[i])) * 32767);
    return samples;
}

// WAV numbers are stored low byte first; shifting gives that order on any machine.
void Put32(std::FILE* f, uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v)
{
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

bool Write(const std::string& path, const std::vector<int16_t>& samples)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data header, then the samples. 41895 samples give 83790 + 36 = 83826.
    Put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, RATE);
    // Bytes per second, then bytes per sample frame and bits per sample; these must agree with
    // mono 16-bit data.
    Put32(f, RATE * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    for (int16_t s : samples)
        Put16(f, uint16_t(s));
    // Closing flushes what is still buffered, so a failure there is reported too.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // If the first file fails, the second is not attempted.
    const bool ok = Write(folder + "/TranscodingSuccess.wav", Render({{659.25, 0.0, 0.6}, {880.0, 0.15, 0.75}}, 0.95)) &&
                    Write(folder + "/TranscodingError.wav", Render({{392.0, 0.0, 0.45}, {261.63, 0.2, 0.7}}, 0.95));
    return ok ? 0 : 1;
}

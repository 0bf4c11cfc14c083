// The worker's line protocol on stdout: one line per event with a fixed prefix.
//   PROGRESS <fraction 0..1> <speed x> <remaining seconds>
//   WARNING <text>
//   ERROR <code> <codec id or -> <text>
//   DONE
// Progress is throttled to a few lines a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Brenic {

class ConversionWorkerReporter {
public:
    explicit ConversionWorkerReporter(std::FILE* out);

    // outputTime and expected in microseconds; expected 0 means unknown.
    void Progress(int64_t outputTime, int64_t expected, bool force = false);
    // The last progress line (fraction 1), then DONE.
    void Warning(const std::string& text);
    void Error(int code, const std::string& codecId, const std::string& text);
    void Done();
    bool HadWarnings() const { return m_warnings > 0; }

    // Text made safe for one protocol line: no line breaks or control characters.
    static std::string OneLine(const std::string& text);

private:
    std::FILE* m_out;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
    int64_t m_lastTime = 0;
    int m_warnings = 0;
};

} // namespace Brenic

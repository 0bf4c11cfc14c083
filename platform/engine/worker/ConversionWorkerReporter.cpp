/*
 * Turns a conversion's events into text lines and flushes after each report, so a program reading
 * the stream gets them without waiting for a full buffer. Speed is media time divided by the wall
 * time since construction, taken from a steady clock. Progress remembers the newest output time,
 * and Done uses it for the closing speed.
 */
#include "ConversionWorkerReporter.h"

#include <algorithm>

namespace Brenic {

namespace {

const auto kProgressInterval = std::chrono::milliseconds(250);

} // namespace

ConversionWorkerReporter::ConversionWorkerReporter(std::FILE* out)
    : m_out(out), m_start(std::chrono::steady_clock::now()), m_last(m_start)
{
}

std::string ConversionWorkerReporter::OneLine(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return out;
}

void ConversionWorkerReporter::Progress(int64_t outputTime, int64_t expected, bool force)
{
    // Stored before the throttle returns, so Done counts this time even when no line was printed
    // for it.
    m_lastTime = std::max<int64_t>(outputTime, 0);
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - m_last < kProgressInterval)
        return;
    m_last = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const double done = std::max<int64_t>(outputTime, 0) / 1e6;
    const double total = expected > 0 ? expected / 1e6 : 0.0;
    const double fraction = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
    const double speed = elapsed > 0 ? done / elapsed : 0.0;
    // With 30 s of 120 s done after 10 s, the fraction is 0.25, the speed 3 and the remaining time
    // 30 s. An unknown total leaves fraction and remaining at 0.
    const double remaining = speed > 0 && total > done ? (total - done) / speed : 0.0;
    std::fprintf(m_out, "PROGRESS %.4f %.2f %.1f\n", fraction, speed, remaining);
    std::fflush(m_out);
}

void ConversionWorkerReporter::Warning(const std::string& text)
{
    ++m_warnings;
    std::fprintf(m_out, "WARNING %s\n", OneLine(text).c_str());
    std::fflush(m_out);
}

void ConversionWorkerReporter::Error(int code, const std::string& codecId, const std::string& text)
{
    std::string id = OneLine(codecId);
    // Fields are split by spaces, so the id must stay one word. The message comes last and may
    // contain spaces.
    std::replace(id.begin(), id.end(), ' ', '_');
    std::fprintf(m_out, "ERROR %d %s %s\n", code, id.empty() ? "-" : id.c_str(), OneLine(text).c_str());
    std::fflush(m_out);
}

void ConversionWorkerReporter::Done()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double speed = elapsed > 0 ? m_lastTime / 1e6 / elapsed : 0.0;
    std::fprintf(m_out, "PROGRESS 1.0000 %.2f 0.0\n", speed);
    std::fprintf(m_out, "DONE\n");
    std::fflush(m_out);
}

} // namespace Brenic

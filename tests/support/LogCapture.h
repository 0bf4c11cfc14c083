// Collects the glog lines written while it lives: all of them, or those of one severity.
#pragma once

#include <glog/logging.h>
#include <mutex>
#include <string>
#include <vector>

namespace Brenic {
namespace Test {

class LogCapture : public google::LogSink {
public:
    LogCapture() { google::AddLogSink(this); }
    explicit LogCapture(google::LogSeverity only) : m_only(only) { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*, const char* message,
              size_t length) override
    {
        if (m_only >= 0 && severity != m_only)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(message, length);
    }
    // Every line, each ended by a line feed.
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const auto& l : m_lines)
            text += l + "\n";
        return text;
    }
    // Whether a line holds the text (and, given, the second text too).
    bool Has(const std::string& text, const std::string& also = std::string()) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_lines)
            if (l.find(text) != std::string::npos && l.find(also) != std::string::npos)
                return true;
        return false;
    }

private:
    const int m_only = -1;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace Test
} // namespace Brenic

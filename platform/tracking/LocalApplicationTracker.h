// A tracker that records events on this machine only: one JSON object per line, appended to a
// file. Nothing is sent anywhere.
#pragma once

#include "tracking/IApplicationTracker.h"

#include <mutex>

namespace Brenic {
namespace Tracking {

class LocalApplicationTracker : public IApplicationTracker {
public:
    explicit LocalApplicationTracker(std::string filePath);

    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override;
    void ReportError(const std::string& name, const std::string& description) override;

    const std::string& GetFilePath() const { return m_filePath; }

private:
    void Append(const std::string& line);

    std::string m_filePath;
    std::mutex m_mutex;
};

} // namespace Tracking
} // namespace Brenic

// Crash reporting on this machine only: glog's failure signal handler writes the report of a crash
// into the application data folder ("crashes"); the next start finds it there. Nothing is sent.
#pragma once

#include <string>

namespace Brenic {

class CrashlyticsTracker {
public:
    // Installs the handler once per process (later calls do nothing). The report of an earlier run
    // that crashed is kept as an unreported crash log.
    static void Initialize();
    // Same, with an explicit folder for the reports.
    static void Initialize(const std::string& folder);

    // Whether a crash log of an earlier run has not been marked reported yet.
    static bool HasUnreportedCrash();
    // Marks every crash log as reported.
    static void MarkCrashesReported();
    static std::string GetFolder();
};

} // namespace Brenic

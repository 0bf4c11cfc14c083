// Crash reporting on this machine only: glog's failure signal handler writes the report of a crash
// into the application data folder ("crashes"); the next start finds it there. Nothing is sent.
#pragma once

#include <string>
#include <vector>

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

    // This process's session id (made once, a UUID without braces); Initialize keeps it beside the
    // report of this run, so that the next start can name the session that crashed.
    static std::string GetSessionId();
    // The session ids of the earlier runs that crashed, as found by Initialize: each crashed run is
    // listed by the one start that follows it.
    static std::vector<std::string> GetCrashedSessions();
};

} // namespace Brenic

// One exported file: the item it came from, its path, and the state of each export module's work
// on it.
#pragma once

#include "core/ioPath.h"

#include <map>
#include <string>

namespace Brenic {
namespace MediaExporter {

class ExporterTask {
public:
    enum State {
        STATE_NONE = 0,
        STATE_IN_PROGRESS = 1,
        STATE_FAILED = 2,
        STATE_DONE = 3,
        STATE_TARGET_MISSING = 4,  // failed because the export target (the library folder) is missing
    };

    ExporterTask() = default;
    ExporterTask(std::string uid, ioPath path) : m_uid(std::move(uid)), m_path(std::move(path)) {}

    const std::string& GetUid() const { return m_uid; }
    const ioPath& GetPath() const { return m_path; }

    void SetState(int moduleId, State state) { m_states[moduleId] = state; }
    State GetState(int moduleId) const;
    // Over all modules: in progress while any module works; then failed when any failed
    // (STATE_TARGET_MISSING when every failure was a missing target); done when all are done.
    State GetState() const;

private:
    std::string m_uid;
    ioPath m_path;
    std::map<int, State> m_states;
};

} // namespace MediaExporter
} // namespace Brenic

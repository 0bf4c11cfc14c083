/*
 * Reduces the states of a file's modules to one in a single pass. A running module ends the pass
 * at once, while failures are only noted, because a later module may still be running.
 */
#include "exporter/ExporterTask.h"

namespace Brenic {
namespace MediaExporter {

ExporterTask::State ExporterTask::GetState(int moduleId) const
{
    auto it = m_states.find(moduleId);
    return it == m_states.end() ? STATE_NONE : it->second;
}

ExporterTask::State ExporterTask::GetState() const
{
    if (m_states.empty())
        return STATE_NONE;
    bool failed = false;
    bool onlyMissingTargets = true;
    bool allDone = true;
    for (const auto& [id, state] : m_states) {
        (void)id;
        if (state == STATE_IN_PROGRESS)
            return STATE_IN_PROGRESS;
        if (state == STATE_FAILED || state == STATE_TARGET_MISSING) {
            failed = true;
            // One ordinary failure is enough to hide the missing targets.
            if (state == STATE_FAILED)
                onlyMissingTargets = false;
        }
        // A module still at STATE_NONE beside a finished one gives STATE_NONE, not STATE_DONE.
        if (state != STATE_DONE)
            allDone = false;
    }
    if (failed)
        return onlyMissingTargets ? STATE_TARGET_MISSING : STATE_FAILED;
    return allDone ? STATE_DONE : STATE_NONE;
}

} // namespace MediaExporter
} // namespace Brenic

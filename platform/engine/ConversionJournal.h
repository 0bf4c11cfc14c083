// The record of what this process's conversions create and must remove again: temporary outputs
// and job folders, each written down before it is made and struck out once it is gone. A killed
// application leaves its journal behind; the next start removes what that journal names (and
// nothing else), then the journal. One journal file per process, locked while the process lives,
// so that two running instances never clean up after each other. Thread-safe.
#pragma once

#include "core/ioPath.h"

#include <mutex>
#include <string>

namespace Brenic {

class ConversionJournal {
public:
    enum class Kind { TemporaryOutput, JobFolder };

    // Removes what the journals of ended processes in the folder name, then opens this process's
    // own journal there (the folder is made when missing). Without a journal file (the folder
    // cannot be written) recording does nothing and is logged once.
    explicit ConversionJournal(const ioPath& folder);
    // Removes the journal file; whatever is still recorded stays for the next start.
    ~ConversionJournal();
    ConversionJournal(const ConversionJournal&) = delete;
    ConversionJournal& operator=(const ConversionJournal&) = delete;

    // Before the path is created.
    void Record(Kind kind, const ioPath& path);
    // Once the path is gone, renamed, or turned out not to be ours.
    void Forget(const ioPath& path);

    // What the journals of ended processes in the folder name is removed, then those journals.
    // A temporary output is removed only when it is still a regular file of ours with a temporary
    // name; a job folder only when it is still a folder of ours with a job folder's name.
    static void RemoveLeftovers(const ioPath& folder);

    // The name patterns a recorded path must keep to be removed as a leftover.
    static bool IsTemporaryOutputName(const std::string& fileName);
    static bool IsJobFolderName(const std::string& fileName);
    static const char* const JOB_FOLDER_PREFIX;

    const ioPath& GetFile() const { return m_file; }

private:
    void Append(const std::string& line);

    std::mutex m_mutex;
    ioPath m_file;
    int m_fd = -1;
};

} // namespace Brenic

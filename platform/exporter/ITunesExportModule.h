// The media-library export module: copies each finished file into the user's media library
// folders (Videos, Music or Pictures, by the file's kind). Copies run on the module's own thread,
// under a temporary name that is renamed when complete; an existing file is never replaced.
#pragma once

#include "exporter/IExportModule.h"

#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QCheckBox;

namespace Brenic {
namespace MediaExporter {

class ITunesExportModule : public IExportModule {
public:
    static constexpr int MODULE_ID = 1;

    struct Folders {
        ioPath videos;
        ioPath music;
        ioPath pictures;
    };
    // The user's standard media folders.
    static Folders DefaultFolders();

    explicit ITunesExportModule(Folders folders = DefaultFolders());
    ~ITunesExportModule() override;

    void AddListener(IExportModuleEventListener* listener) override;
    bool IsReady() const override;
    void SetOutputPreset(const SP<const Conf::IPreset>& preset) override;
    void ExportFile(const ioPath& path) override;
    void Flush() override;
    bool IsEnabled() const override;
    QWidget* GetOptionWidget() override;
    int GetModuleId() const override { return MODULE_ID; }
    void GetNameAndParameters(std::string& name, std::map<std::string, std::string>& parameters) const override;
    bool CanContinueWithout() override;
    void Refresh() override;

    void SetEnabled(bool enabled);
    // Asked by CanContinueWithout; without one the run goes on.
    void SetContinueQuestion(std::function<bool()> question);
    // The library folder a file goes to.
    ioPath TargetFolderFor(const ioPath& file) const;
    // Why the last export of this file failed; empty when it did not.
    std::string GetFailureReason(const ioPath& path) const;
    // Blocks until every queued export has finished (for shutdown and tests).
    void WaitUntilIdle();

private:
    void Run();
    void ExportOne(const ioPath& path);
    void Report(const ioPath& path, ExporterTask::State state);

    const Folders m_folders;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<ioPath> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    bool m_enabled = false;
    bool m_ready = false;
    std::vector<IExportModuleEventListener*> m_listeners;
    std::map<ioPath, std::string> m_failures;
    std::function<bool()> m_question;
    QPointer<QCheckBox> m_widget;
    std::thread m_thread;
};

} // namespace MediaExporter
} // namespace Brenic

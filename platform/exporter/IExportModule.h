// An export module: takes finished output files and adds them somewhere (a media library).
#pragma once

#include "core/ioPath.h"
#include "exporter/IExportModuleEventListener.h"
#include "presets/IPreset.h"

#include <map>
#include <string>

class QWidget;

namespace Brenic {
namespace MediaExporter {

class IExportModule {
public:
    virtual ~IExportModule() = default;
    virtual void AddListener(IExportModuleEventListener* listener) = 0;
    virtual bool IsReady() const = 0;
    virtual void SetOutputPreset(const SP<const Conf::IPreset>& preset) = 0;
    virtual void ExportFile(const ioPath& path) = 0;
    // Finish the queued exports.
    virtual void Flush() = 0;
    virtual bool IsEnabled() const = 0;
    // The module's option widget for the "Upload to" menu; may be null.
    virtual QWidget* GetOptionWidget() = 0;
    virtual int GetModuleId() const = 0;
    virtual void GetNameAndParameters(std::string& name, std::map<std::string, std::string>& parameters) const = 0;
    // Asked when the module is enabled but not ready: may the run go on without it?
    virtual bool CanContinueWithout() = 0;
    // Re-checks the module's own readiness.
    virtual void Refresh() = 0;
};

} // namespace MediaExporter
} // namespace Brenic

// Receives an export module's reports; called on the module's own thread.
#pragma once

#include "core/ioPath.h"
#include "exporter/ExporterTask.h"

namespace Brenic {
namespace MediaExporter {

class IExportModuleEventListener {
public:
    virtual ~IExportModuleEventListener() = default;
    virtual void FileStateChanged(const ioPath& path, int moduleId, ExporterTask::State state) = 0;
};

} // namespace MediaExporter
} // namespace Brenic

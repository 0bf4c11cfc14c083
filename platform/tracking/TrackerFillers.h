// The tracker's own parameter fillers: what the workstation and its video accelerators are. They
// read only local facts (no library is loaded and nothing is probed on a device).
#pragma once

#include "tracking/IDataFiller.h"

namespace Brenic {
namespace Tracking {
namespace Fillers {

// OS (always "linux"), OS_VERSION, CPU_ARCH and CPU_CORES.
class WorkStationFeaturesFiller : public IDataFiller {
public:
    void appendParams(std::map<std::string, std::string>& params) override;
};

// RENDER_DEVICE ("YES" when a render node exists under /dev/dri) and NVIDIA_DEVICE ("YES" when
// /dev/nvidia0 exists).
class AcceleratorsPropertiesFiller : public IDataFiller {
public:
    void appendParams(std::map<std::string, std::string>& params) override;
};

} // namespace Fillers
} // namespace Tracking
} // namespace Brenic

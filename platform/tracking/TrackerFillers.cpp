/*
 * Describes the machine in text parameters, taken from system queries and the presence of device
 * files, replacing same-named values in the map.
 */
#include "tracking/TrackerFillers.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <thread>

namespace Brenic {
namespace Tracking {
namespace Fillers {

void WorkStationFeaturesFiller::appendParams(std::map<std::string, std::string>& params)
{
    params["OS"] = "linux";
    params["OS_VERSION"] = QSysInfo::prettyProductName().toStdString();
    params["CPU_ARCH"] = QSysInfo::currentCpuArchitecture().toStdString();
    // The standard lets this return 0 when the count is unknown, which is then recorded as "0".
    params["CPU_CORES"] = std::to_string(std::thread::hardware_concurrency());
}

void AcceleratorsPropertiesFiller::appendParams(std::map<std::string, std::string>& params)
{
    // Device nodes are neither regular files nor folders, so QDir lists them only with the System
    // filter.
    const bool render = !QDir("/dev/dri").entryList({"renderD*"}, QDir::System).isEmpty();
    params["RENDER_DEVICE"] = render ? "YES" : "NO";
    params["NVIDIA_DEVICE"] = QFileInfo::exists("/dev/nvidia0") ? "YES" : "NO";
}

} // namespace Fillers
} // namespace Tracking
} // namespace Brenic

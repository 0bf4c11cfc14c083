/*
 * Only logs which font configuration is in force; a given file that exists is named as not
 * applied.
 */
#include "media/FontsSetup.h"

#include <glog/logging.h>
#include <system_error>

namespace Brenic {
namespace ClientAPI {

void FontsSetup(const ioPath& fontConfigFile)
{
    std::error_code ec;
    // With the error_code overload a path that cannot be examined does not throw but counts as no
    // file.
    if (fontConfigFile.empty() || !std::filesystem::is_regular_file(fontConfigFile.native(), ec)) {
        VLOG(1) << "Fonts: no own font configuration, the system's is used";
        return;
    }
    LOG(INFO) << "Fonts: the system's font configuration is used; " << fontConfigFile.utf8string() << " is not applied";
}

} // namespace ClientAPI
} // namespace Brenic

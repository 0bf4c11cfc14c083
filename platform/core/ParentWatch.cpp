#include "core/ParentWatch.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace Brenic {
namespace Core {

bool EndWithParent(pid_t expectedParent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // Set after the parent may have gone: then nobody would ever send the signal.
    return ::getppid() == expectedParent;
}

pid_t TakeParentPidArgument(int& argc, char**& argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--parent-pid") != 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(argv[2], &end, 10);
    const bool valid = end && *end == 0 && end != argv[2] && pid > 0;
    // The program name stays first.
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
    return valid ? pid_t(pid) : -1;
}

} // namespace Core
} // namespace Brenic

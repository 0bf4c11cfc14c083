// For a child program that must not outlive the program that started it: the kernel kills it when
// its parent goes, and a parent that went before the watch was set is caught by its process id.
#pragma once

#include <sys/types.h>

namespace Brenic {
namespace Core {

// Asks for SIGKILL when the parent ends (SIGKILL, so that a stopped process goes too), then checks
// that the parent is still expectedParent. False when the parent is already gone (the process was
// adopted) or the watch cannot be set: the caller ends at once.
bool EndWithParent(pid_t expectedParent);

// The value of "--parent-pid <pid>" at the front of the arguments, which are moved past it;
// 0 when the arguments do not start with it, -1 when its value is not a process id.
pid_t TakeParentPidArgument(int& argc, char**& argv);

} // namespace Core
} // namespace Brenic

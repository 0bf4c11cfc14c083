// A private home folder for a test executable: HOME and the XDG folders point into a temporary
// folder before any settings store or Qt application exists.
#pragma once

#include <QString>

namespace Brenic {
namespace Test {

// The temporary home folder (made on first call, removed when the process ends).
QString TestHome();
// Sets the environment, the application's names and glog; call first thing in main.
void PrepareTestEnvironment(const char* argv0);

} // namespace Test
} // namespace Brenic

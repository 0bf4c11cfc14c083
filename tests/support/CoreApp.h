// The application object of a test program without widgets (event loop, notifiers, timers): made
// at the first call, kept until the program ends.
#pragma once

#include <QCoreApplication>

namespace Brenic {
namespace Test {

inline QCoreApplication& CoreApp()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

} // namespace Test
} // namespace Brenic

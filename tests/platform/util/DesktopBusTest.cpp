// Qt D-Bus loads with the desktop bus module at the first call that needs the bus, not with the
// program: linking the util layer does not map it, and the first call loads the module once.
#include "util/DesktopBus.h"

#include "support/Mapped.h"
#include "util/SystemServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Brenic;

namespace {

using Test::Mapped;

} // namespace

TEST(DesktopBus, QtDBusLoadsWithTheModuleAtTheFirstCallThatNeedsTheBus)
{
    // No bus answers here: the call gets as far as asking.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/reelsmith-test-bus", 1);
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_FALSE(Mapped("libQt5DBus.so.5")) << "linking the util layer must not load Qt D-Bus";
    EXPECT_FALSE(Mapped("libdbus-1.so.3"));

    // Opening a folder alone asks no bus.
    EXPECT_FALSE(Util::ExploreFile(ioPath("/nonexistent/folder"), {}));
    EXPECT_FALSE(Util::DesktopBus::BackendLoaded());
    EXPECT_FALSE(Mapped("libQt5DBus.so.5"));

    // Showing files asks the file manager; without a bus, the missing folder cannot be opened either.
    EXPECT_FALSE(Util::ExploreFile(ioPath("/nonexistent/folder"), {ioPath("/nonexistent/folder/a.mp4")}));
    EXPECT_TRUE(Util::DesktopBus::BackendLoaded());
    EXPECT_TRUE(Mapped("libQt5DBus.so.5"));
    Util::DesktopBus::Backend* backend = Util::DesktopBus::LoadedBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend, Util::DesktopBus::LoadedBackend()) << "the module loads once";
    QString error;
    EXPECT_EQ(backend->ShowItems({"file:///nonexistent/a.mp4"}, &error), Util::DesktopBus::CallResult::NoBus);
}

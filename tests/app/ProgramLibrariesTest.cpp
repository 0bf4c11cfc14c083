// What linking the program's libraries loads: not Qt Network (and with it the Kerberos and resolver
// libraries it needs). The program's local sockets are the core layer's own.
#include "StartUp.h"
#include "support/Mapped.h"

#include <gtest/gtest.h>

using Brenic::Test::Mapped;

TEST(ProgramLibraries, QtNetworkIsNotLoaded)
{
    EXPECT_FALSE(Mapped("libQt5Network.so.5")) << "a library of the program links Qt Network";
    // The libraries are those of the program: its start-up, and with it every room, is linked in.
    volatile auto start = &Brenic::RunApplication;
    EXPECT_TRUE(start != nullptr);
    EXPECT_TRUE(Mapped("libQt5Widgets.so.5"));
}

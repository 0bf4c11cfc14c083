// main for tests that need one QApplication for the whole run, in a private home folder.
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Brenic::Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

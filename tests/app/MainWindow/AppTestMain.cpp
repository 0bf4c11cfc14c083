// main for the main window's tests: the framework's application object with a real settings store
// in a private home folder, as the program has it.
#include "TestEnvironment.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Brenic::Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    Brenic::App::Application app(argc, argv);
    app.SetSettingsManager(std::make_shared<Brenic::App::SettingsManager>("ReelsmithTest", "Brenic", false));
    return RUN_ALL_TESTS();
}

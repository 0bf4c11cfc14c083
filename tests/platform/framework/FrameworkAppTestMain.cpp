// main for tests that need the framework's application object, with a real main settings store in a
// private home folder (the windows and the preset browser read their settings from it).
#include "TestEnvironment.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    Brenic::Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    Brenic::App::Application app(argc, argv);
    app.SetSettingsManager(std::make_shared<Brenic::App::SettingsManager>("ReelsmithTest", "Brenic", false));
    return RUN_ALL_TESTS();
}

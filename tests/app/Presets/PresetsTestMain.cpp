// main for the preset browser's tests: one application object with a real main settings store in
// a private home folder (the history and the Popular page read it from the application object).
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

// The application as the program sets it up, for a benchmark that shows its windows: settings
// stores in a throw-away configuration folder (XDG_CONFIG_HOME points at a temporary folder while
// the object lives) and the dark theme in English, its style sheet applied.
#pragma once

#include "framework/Application.h"
#include "framework/CustomizationManager.h"
#include "framework/LookAndFeelManager.h"
#include "framework/ResourcePaths.h"
#include "framework/SettingsManager.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Brenic {
namespace Bench {

class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : m_app(argc, argv)
    {
        m_settings = std::make_shared<App::SettingsManager>("Reelsmith", "Brenic", false);
        m_app.SetSettingsManager(m_settings);
        m_app.SetProductSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithProduct", "Brenic", false));
        m_app.SetCustomizationManager(std::make_shared<App::CustomizationManager>("ReelsmithCustom.ini"));
        auto lookAndFeel = std::make_shared<App::LookAndFeelManager>(
            App::GetPathToResources(), "ThemeName", std::vector<std::string>(), std::vector<std::string>());
        lookAndFeel->Initialize(App::ILookAndFeelManager::English, App::ILookAndFeelManager::themeDark);
        m_app.SetLookAndFeel(lookAndFeel);
        m_app.setStyleSheet(QString::fromLatin1(lookAndFeel->GetStyleSheet().c_str()));
    }
    BenchApplication(const BenchApplication&) = delete;
    BenchApplication& operator=(const BenchApplication&) = delete;

    // The application's settings store.
    const std::shared_ptr<App::SettingsManager>& Settings() const { return m_settings; }

private:
    // Made before the application, which reads the configuration folder.
    struct ThrowAwayConfiguration {
        ThrowAwayConfiguration() { ::setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()).constData(), 1); }
        QTemporaryDir dir;
    };

    ThrowAwayConfiguration m_configuration;
    App::Application m_app;
    std::shared_ptr<App::SettingsManager> m_settings;
};

} // namespace Bench
} // namespace Brenic

// The look-and-feel manager: one QTranslator per translation domain from
// <resources>/locales/<locale>/<domain>.qm, and the style sheet of <resources>/themes/<theme>/,
// parted into the application's rules and those of each scope.
#pragma once

#include "framework/ILookAndFeelManager.h"
#include "core/ioPath.h"

#include <map>
#include <memory>

class QTranslator;

namespace Brenic {
namespace App {

class LookAndFeelManager : public ILookAndFeelManager {
public:
    // themeNameKey: the key of a theme's display name in its theme.ini.
    LookAndFeelManager(const ioPath& resourcesPath, const std::string& themeNameKey,
                       std::vector<std::string> translationDomains, std::vector<std::string> messageDomains,
                       std::vector<ThemeScope> scopes = {});
    ~LookAndFeelManager() override;

    void Initialize(const std::string& locale, const std::string& theme) override;
    std::string GetCurrentLocale() const override;
    std::string GetCurrentTheme() const override;
    std::vector<std::string> GetLocales() const override;
    std::vector<std::string> GetThemes() const override;
    void SetLocale(const std::string& locale) override;
    void SetTheme(const std::string& theme) override;
    std::string GetStyleSheet() const override;
    std::string GetScopedStyleSheet(const std::string& scope) const override;
    std::vector<std::string> GetMessageDomains() const override;
    void RegisterObserver(ILookAndFeelObserver* observer) override;
    void UnregisterObserver(ILookAndFeelObserver* observer) override;

    // The display name of a theme (its theme.ini value under the theme-name key, else its id).
    std::string GetThemeDisplayName(const std::string& theme) const;

private:
    std::string ChooseLocale(const std::string& wanted) const;
    void LoadTranslators();
    void LoadStyleSheet();

    ioPath m_resources;
    std::string m_themeNameKey;
    std::vector<std::string> m_translationDomains;
    std::vector<std::string> m_messageDomains;
    std::vector<ThemeScope> m_scopes;
    std::string m_locale;
    std::string m_theme;
    std::string m_styleSheet;
    std::map<std::string, std::string> m_scopedSheets;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    std::vector<ILookAndFeelObserver*> m_observers;
};

} // namespace App
} // namespace Brenic

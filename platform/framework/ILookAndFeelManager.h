// Interface language and theme of the application: translators per domain, the theme's style
// sheet, and observers of changes.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace App {

class ILookAndFeelObserver {
public:
    virtual ~ILookAndFeelObserver() = default;
    virtual void OnLocaleChanged(const std::string& locale) = 0;
    virtual void OnThemeChanged(const std::string& theme) = 0;
};

class ILookAndFeelManager {
public:
    static const std::string LOCALES;
    static const std::string THEMES;
    static const std::string ROOT;
    static const std::string locale;
    static const std::string localeUnknown;
    static const std::string localeDefault;
    static const std::string theme;
    static const std::string themeDark;
    static const std::string themeLight;
    static const std::string themeDefault;

    static const std::string English;
    static const std::string Russian;
    static const std::string Japanese;
    static const std::string Polish;
    static const std::string Italian;
    static const std::string German;
    static const std::string Turkish;
    static const std::string French;
    static const std::string Spanish;
    static const std::string Dutch;
    static const std::string Brazilian;
    static const std::string SimpChinese;
    static const std::string Korean;
    static const std::string TradChinese;

    // The interface languages, in the order above.
    static const std::vector<std::string>& GetKnownLocales();

    virtual ~ILookAndFeelManager() = default;

    // Applies a locale (an unknown or unlisted one gives the system language when listed, else
    // English) and a theme (an unlisted one gives the default theme).
    virtual void Initialize(const std::string& locale, const std::string& theme) = 0;
    virtual std::string GetCurrentLocale() const = 0;
    virtual std::string GetCurrentTheme() const = 0;
    virtual std::vector<std::string> GetLocales() const = 0;
    virtual std::vector<std::string> GetThemes() const = 0;
    // Change and tell the observers; a value that is not offered is ignored.
    virtual void SetLocale(const std::string& locale) = 0;
    virtual void SetTheme(const std::string& theme) = 0;
    // The current theme's style sheet bytes (Latin-1).
    virtual std::string GetStyleSheet() const = 0;
    virtual std::vector<std::string> GetMessageDomains() const = 0;

    virtual void RegisterObserver(ILookAndFeelObserver* observer) = 0;
    virtual void UnregisterObserver(ILookAndFeelObserver* observer) = 0;
};

} // namespace App
} // namespace Brenic

// Interface language and theme of the application: translators per domain, the theme's style
// sheets, and observers of changes.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace Brenic {
namespace App {

// A window's share of the theme: the rules every selector of which starts with one of its type names
// (the window's own class and the panels that only it holds) are given to that window as its own
// style sheet instead of being set on the whole application, so that the main window's widgets are
// neither parsed nor matched against them.
struct ThemeScope {
    std::string name;
    std::vector<std::string> types;
};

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
    // The current theme's application-wide style sheet bytes (Latin-1): every rule but the scopes'.
    virtual std::string GetStyleSheet() const = 0;
    // The rules of a scope of the current theme, in the theme's order; empty for an unknown scope.
    virtual std::string GetScopedStyleSheet(const std::string& scope) const
    {
        (void)scope;
        return {};
    }
    virtual std::vector<std::string> GetMessageDomains() const = 0;

    virtual void RegisterObserver(ILookAndFeelObserver* observer) = 0;
    virtual void UnregisterObserver(ILookAndFeelObserver* observer) = 0;
};

// Gives the widget the current theme's rules of the scope as its own style sheet (nothing without a
// look-and-feel manager) and marks it so that ReapplyThemeScopes renews them on a theme change.
void ApplyThemeScope(QWidget& widget, const char* scope);
// Sets every marked widget's scope anew from the manager's current theme.
void ReapplyThemeScopes(const ILookAndFeelManager& manager);

} // namespace App
} // namespace Brenic

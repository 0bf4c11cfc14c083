/*
 * Holds the current locale and theme, installs the translators of the one and loads the style
 * sheet of the other, parted into an application-wide text and one text per scope. Initialize
 * comes first, since it fills the state that the getters return; SetLocale and SetTheme later
 * renew their own half and then tell the observers. The manager only hands out style texts:
 * widgets marked by ApplyThemeScope get a new theme's rules when ReapplyThemeScopes is called.
 */
#include "framework/LookAndFeelManager.h"

#include "core/Exception.h"
#include "framework/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <glog/logging.h>

namespace Brenic {
namespace App {

namespace {

// The dynamic property that names a widget's theme scope.
const char kThemeScopeProperty[] = "_reelsmith_themeScope";

// The hyphen matters beyond plain names: Qt style sheets write the "::" of a namespaced class as
// "--", and such a type has to be read as one name.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The end of the comment that starts at i ("/*"), or the text's end.
size_t CommentEnd(const std::string& text, size_t i)
{
    const size_t end = text.find("*/", i + 2);
    return end == std::string::npos ? text.size() : end + 2;
}

// The end of the quoted string that starts at i, its backslash escapes skipped.
size_t StringEnd(const std::string& text, size_t i)
{
    const char quote = text[i];
    for (++i; i < text.size(); ++i) {
        // Stepping over the character after a backslash keeps an escaped quote from ending the
        // string. A string that is never closed runs to the end of the text.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == quote)
            return i + 1;
    }
    return text.size();
}

// Whether the text in [begin, end) holds no string, comment or brace, which the scans must step over.
bool Plain(const std::string& text, size_t begin, size_t end)
{
    const char* from = text.data() + begin;
    const size_t length = end - begin;
    for (const char c : {'"', '\'', '{', '}'}) {
        if (std::memchr(from, c, length))
            return false;
    }
    const char* const last = from + length;
    // A lone slash, as in a resource path, is harmless; only a slash followed by a star counts.
    // The search goes on behind each slash found until memchr returns null.
    for (const char* slash = from; (slash = static_cast<const char*>(std::memchr(slash, '/', last - slash)));) {
        if (++slash < last && *slash == '*')
            return false;
    }
    return true;
}

// The scopes (a bit per index in scopes) that the selectors of a rule's prelude name with the type
// they start with; 0 when one of them starts with a type of no scope or otherwise (with "*", an id,
// a class or a pseudo state).
uint64_t SelectorScopes(const std::string& text, size_t begin, size_t end, const std::vector<ThemeScope>& scopes)
{
    uint64_t owners = 0;
    size_t i = begin;
    while (i < end) {
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        size_t name = i;
        while (name < end && IsNameChar(text[name]))
            ++name;
        const std::string_view type(text.data() + i, name - i);
        uint64_t named = 0;
        // The result has 64 bits, so scopes from index 64 on are not looked at and their rules
        // stay in the application's part.
        for (size_t s = 0; s < scopes.size() && s < 64; ++s) {
            for (const std::string& scopeType : scopes[s].types)
                if (type == scopeType)
                    named |= uint64_t(1) << s;
        }
        // One selector without a scope decides for the whole rule. With Foo in scope 0 and Bar in
        // scope 1, "Foo QLabel, Bar" gives 1 | 2 = 3, while "Foo, QLabel" gives 0, because the
        // rule must still reach labels everywhere.
        if (named == 0)
            return 0;
        owners |= named;
        // On to the next selector: past a comma outside strings and attribute brackets.
        int brackets = 0;
        // Only the leading type counts, so the rest of the selector is skipped. Commas inside
        // strings, brackets or parentheses, as in [text="a,b"], do not separate selectors.
        for (i = name; i < end; ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                // StringEnd returns the position behind the quote; one is taken off because the
                // loop adds it again.
                i = StringEnd(text, i) - 1;
            } else if (c == '[' || c == '(') {
                ++brackets;
            } else if (c == ']' || c == ')') {
                --brackets;
            } else if (c == ',' && brackets == 0) {
                ++i;
                break;
            }
        }
    }
    return owners;
}

// Parts a style sheet's rules: a rule every selector of which starts with a type of some scope goes
// to each scope that one of its selectors names, in the sheet's order; every other rule, and the
// comments between rules, stay in the application's part.
void PartStyleSheet(const std::string& sheet, const std::vector<ThemeScope>& scopes, std::string& application,
                    std::map<std::string, std::string>& scoped)
{
    application.clear();
    scoped.clear();
    if (scopes.empty()) {
        application = sheet;
        return;
    }
    // With type A in scope s, "B{y} A{x}" is parted like this: the first rule ends at 4 and "B{y}"
    // goes to the application; the next selector starts at 5 and its block ends at 9, so s gets
    // "A{x}" and a line break.
    std::vector<std::string> parts(std::min<size_t>(scopes.size(), 64));
    application.reserve(sheet.size());
    // Two starts are kept: an application rule is copied from ruleStart, with the blanks and
    // comments before it, a scoped rule from selectorStart, its first selector character.
    size_t ruleStart = 0;
    size_t selectorStart = std::string::npos;
    size_t i = 0;
    while (i < sheet.size()) {
        const char c = sheet[i];
        if (c == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
            i = CommentEnd(sheet, i);
            continue;
        }
        if (c == '"' || c == '\'') {
            i = StringEnd(sheet, i);
            continue;
        }
        if (c != '{') {
            if (selectorStart == std::string::npos && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                selectorStart = i;
                // A prelude without strings and comments runs to the next brace.
                const size_t brace = sheet.find('{', i);
                // This shortcut jumps straight to the brace. If the prelude holds a quote or a
                // comment, the loop goes on by single steps instead, so that a brace inside them
                // is not taken for the block's start.
                if (brace != std::string::npos && Plain(sheet, i, brace)) {
                    i = brace;
                    continue;
                }
            }
            ++i;
            continue;
        }
        // The rule's block, to its closing brace: the next one when nothing between could hide it.
        const size_t open = i;
        const size_t close = sheet.find('}', open + 1);
        // A nested block puts an opening brace before the first closing one, so Plain fails and
        // the depth count below takes over.
        if (close != std::string::npos && Plain(sheet, open + 1, close)) {
            i = close + 1;
        } else {
            // The scan starts on the opening brace itself, which raises the depth to 1; the block
            // ends when it is back at 0. A block that is never closed takes the rest of the sheet.
            int depth = 0;
            for (; i < sheet.size(); ++i) {
                const char b = sheet[i];
                if (b == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
                    i = CommentEnd(sheet, i) - 1;
                } else if (b == '"' || b == '\'') {
                    i = StringEnd(sheet, i) - 1;
                } else if (b == '{') {
                    ++depth;
                } else if (b == '}' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        }
        // A block with no selector before it has no owner and stays with the application.
        const uint64_t owners = selectorStart == std::string::npos ? 0 : SelectorScopes(sheet, selectorStart, open, scopes);
        if (owners != 0) {
            for (size_t s = 0; s < parts.size(); ++s) {
                // A rule owned by several scopes is copied whole into each of them, since each
                // window sees only its own sheet.
                if (owners & (uint64_t(1) << s)) {
                    parts[s].append(sheet, selectorStart, i - selectorStart);
                    parts[s] += '\n';
                }
            }
        } else {
            application.append(sheet, ruleStart, i - ruleStart);
        }
        ruleStart = i;
        selectorStart = std::string::npos;
    }
    // What follows the last rule, such as a closing comment, is kept; ruleStart is at most the
    // sheet's size, so append accepts it.
    application.append(sheet, ruleStart, std::string::npos);
    // Appending by name joins scopes that share one, and a scope without rules still gets an empty
    // entry.
    for (size_t s = 0; s < parts.size(); ++s)
        scoped[scopes[s].name] += parts[s];
}

} // namespace

void ApplyThemeScope(QWidget& widget, const char* scope)
{
    // The mark is set even when there is no manager yet, so a later ReapplyThemeScopes still finds
    // the widget.
    widget.setProperty(kThemeScopeProperty, QByteArray(scope));
    const Application* app = Application::Instance();
    const std::shared_ptr<ILookAndFeelManager> manager = app ? app->GetLookAndFeel() : nullptr;
    if (manager)
        widget.setStyleSheet(QString::fromLatin1(manager->GetScopedStyleSheet(scope).c_str()));
}

void ReapplyThemeScopes(const ILookAndFeelManager& manager)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant scope = widget->property(kThemeScopeProperty);
        // Unmarked widgets return an invalid value and keep their own style sheets. A marked one
        // whose scope has no rules in the new theme gets an empty sheet, which removes the old
        // theme's rules.
        if (scope.isValid())
            widget->setStyleSheet(QString::fromLatin1(manager.GetScopedStyleSheet(scope.toByteArray().toStdString()).c_str()));
    }
}

const std::string ILookAndFeelManager::LOCALES = "locales";
const std::string ILookAndFeelManager::THEMES = "themes";
const std::string ILookAndFeelManager::ROOT = "resources";
const std::string ILookAndFeelManager::locale = "locale";
const std::string ILookAndFeelManager::localeUnknown = "unknown";
// This is not a listed code, so ChooseLocale goes on to the system language.
const std::string ILookAndFeelManager::localeDefault = "unknown";
const std::string ILookAndFeelManager::theme = "theme";
const std::string ILookAndFeelManager::themeDark = "Dark";
const std::string ILookAndFeelManager::themeLight = "Light";
// Initialize falls back to this name without looking for its folder, so the theme has to be
// present or LoadStyleSheet throws.
const std::string ILookAndFeelManager::themeDefault = "Dark";

const std::string ILookAndFeelManager::English = "en_US";
const std::string ILookAndFeelManager::Russian = "ru_RU";
const std::string ILookAndFeelManager::Japanese = "ja_JP";
const std::string ILookAndFeelManager::Polish = "pl_PL";
const std::string ILookAndFeelManager::Italian = "it_IT";
const std::string ILookAndFeelManager::German = "de_DE";
const std::string ILookAndFeelManager::Turkish = "tr_TR";
const std::string ILookAndFeelManager::French = "fr_FR";
const std::string ILookAndFeelManager::Spanish = "es_ES";
const std::string ILookAndFeelManager::Dutch = "nl_NL";
const std::string ILookAndFeelManager::Brazilian = "pt_BR";
const std::string ILookAndFeelManager::SimpChinese = "zh_CN";
const std::string ILookAndFeelManager::Korean = "ko_KR";
const std::string ILookAndFeelManager::TradChinese = "zh_TW";

const std::vector<std::string>& ILookAndFeelManager::GetKnownLocales()
{
    // The list copies the constants above at the first call, so it must not be called from a
    // static initializer in another source file, which may run before they are set.
    static const std::vector<std::string> locales = {English, Russian,   Japanese, Polish,    Italian,
                                                     German,  Turkish,   French,   Spanish,   Dutch,
                                                     Brazilian, SimpChinese, Korean, TradChinese};
    return locales;
}

LookAndFeelManager::LookAndFeelManager(const ioPath& resourcesPath, const std::string& themeNameKey,
                                       std::vector<std::string> translationDomains,
                                       std::vector<std::string> messageDomains, std::vector<ThemeScope> scopes)
    : m_resources(resourcesPath), m_themeNameKey(themeNameKey),
      m_translationDomains(std::move(translationDomains)), m_messageDomains(std::move(messageDomains)),
      m_scopes(std::move(scopes))
{
}

LookAndFeelManager::~LookAndFeelManager()
{
    // The application keeps plain pointers to the translators owned here, so they are withdrawn
    // before they are destroyed.
    for (auto& t : m_translators)
        QCoreApplication::removeTranslator(t.get());
}

std::string LookAndFeelManager::ChooseLocale(const std::string& wanted) const
{
    // Only listed codes: the stored value builds a path under the locales folder.
    const auto& known = GetKnownLocales();
    if (std::find(known.begin(), known.end(), wanted) != known.end())
        return wanted;
    // The system name must match a listed code in full: de_DE is taken, but de_AT is not and gives
    // English.
    const std::string system = QLocale::system().name().toStdString();
    if (std::find(known.begin(), known.end(), system) != known.end())
        return system;
    return English;
}

void LookAndFeelManager::Initialize(const std::string& locale, const std::string& theme)
{
    // Both names are set before loading because the loaders build their paths from them. Observers
    // are not told here, and an unreadable style sheet lets the exception out to the caller.
    m_locale = ChooseLocale(locale);
    const auto themes = GetThemes();
    m_theme = std::find(themes.begin(), themes.end(), theme) != themes.end() ? theme : themeDefault;
    LoadTranslators();
    LoadStyleSheet();
}

void LookAndFeelManager::LoadTranslators()
{
    for (auto& t : m_translators)
        QCoreApplication::removeTranslator(t.get());
    m_translators.clear();
    const QString folder = (m_resources / LOCALES / m_locale).ToQString();
    for (const std::string& domain : m_translationDomains) {
        auto translator = std::make_unique<QTranslator>();
        // A domain whose file does not load is skipped, leaving its source texts untranslated. Qt
        // asks the translator installed last first, so later domains win over earlier ones.
        if (translator->load(QString::fromStdString(domain), folder)) {
            QCoreApplication::installTranslator(translator.get());
            // Moving the pointer does not move the translator, so the address just installed stays
            // valid.
            m_translators.push_back(std::move(translator));
        }
    }
}

void LookAndFeelManager::LoadStyleSheet()
{
    const QString path = (m_resources / THEMES / m_theme / "style.qss").ToQString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        BOOST_THROW_EXCEPTION(Brenic::Exception("The theme's style sheet cannot be read")
                              << Core::TagFilePath(path.toStdString()));
    // The new texts are built in locals and the members replaced last, so a failed read above
    // leaves the previous sheets whole; SetTheme relies on this.
    std::string application;
    std::map<std::string, std::string> scoped;
    PartStyleSheet(file.readAll().toStdString(), m_scopes, application, scoped);
    m_styleSheet = std::move(application);
    m_scopedSheets = std::move(scoped);
}

std::string LookAndFeelManager::GetCurrentLocale() const { return m_locale; }
std::string LookAndFeelManager::GetCurrentTheme() const { return m_theme; }
std::vector<std::string> LookAndFeelManager::GetLocales() const { return GetKnownLocales(); }

std::vector<std::string> LookAndFeelManager::GetThemes() const
{
    std::vector<std::string> themes;
    const QDir dir((m_resources / THEMES).ToQString());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The folders are read at every call, and one without a style sheet is not offered.
        if (QFile::exists(dir.filePath(name + "/style.qss")))
            themes.push_back(name.toStdString());
    }
    return themes;
}

std::string LookAndFeelManager::GetThemeDisplayName(const std::string& theme) const
{
    // A missing theme.ini reads as empty settings, so the theme's folder name is shown instead.
    const QSettings ini((m_resources / THEMES / theme / "theme.ini").ToQString(), QSettings::IniFormat);
    const QString name = ini.value(QString::fromStdString(m_themeNameKey)).toString();
    return name.isEmpty() ? theme : name.toUtf8().toStdString();
}

void LookAndFeelManager::SetLocale(const std::string& locale)
{
    const auto& known = GetKnownLocales();
    // Unlike Initialize, an unlisted code is not replaced by the system language; it changes
    // nothing. The current code also returns here, so observers hear only of real changes.
    if (locale == m_locale || std::find(known.begin(), known.end(), locale) == known.end())
        return;
    m_locale = locale;
    LoadTranslators();
    const auto observers = m_observers;
    for (ILookAndFeelObserver* o : observers)
        o->OnLocaleChanged(m_locale);
}

void LookAndFeelManager::SetTheme(const std::string& theme)
{
    const auto themes = GetThemes();
    if (theme == m_theme || std::find(themes.begin(), themes.end(), theme) == themes.end())
        return;
    // LoadStyleSheet reads m_theme, so the new name has to be set before it is known to load; on
    // failure only the name needs restoring, and no observer is called.
    const std::string previous = m_theme;
    m_theme = theme;
    try {
        LoadStyleSheet();
    } catch (const Brenic::Exception& e) {
        LOG(ERROR) << "Cannot switch the theme: " << boost::diagnostic_information(e);
        m_theme = previous;
        return;
    }
    // The loop runs over a copy because an observer may register or unregister during its call.
    // One that is removed meanwhile is still called in this round.
    const auto observers = m_observers;
    for (ILookAndFeelObserver* o : observers)
        o->OnThemeChanged(m_theme);
}

std::string LookAndFeelManager::GetStyleSheet() const { return m_styleSheet; }

std::string LookAndFeelManager::GetScopedStyleSheet(const std::string& scope) const
{
    const auto it = m_scopedSheets.find(scope);
    return it == m_scopedSheets.end() ? std::string() : it->second;
}
std::vector<std::string> LookAndFeelManager::GetMessageDomains() const { return m_messageDomains; }

void LookAndFeelManager::RegisterObserver(ILookAndFeelObserver* observer)
{
    // A null pointer is ignored and a second registration adds nothing, so each observer is called
    // once per change. Observers are not owned and have to unregister before they are destroyed.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void LookAndFeelManager::UnregisterObserver(ILookAndFeelObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

} // namespace App
} // namespace Brenic

/*
 * Checks how a locale and a theme are chosen, how the theme's style sheet is loaded and split, and
 * how its link colour reaches the palette. Initialize picks the starting values and replaces
 * unknown names with defaults; SetLocale and SetTheme change them later and tell registered
 * observers. When scopes are configured, rules that concern only a scope's types leave the
 * application sheet and are fetched by scope name. Themes are folders below "themes" that hold a
 * style.qss, so several tests write their own resources.
 */
#include "framework/LookAndFeelManager.h"

#include "TestEnvironment.h"
#include "core/Exception.h"
#include "framework/ResourcePaths.h"
#include "framework/StyledPalette.h"

#include <QApplication>
#include <QPalette>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace Brenic;
using namespace Brenic::App;

namespace {

class RecordingObserver : public ILookAndFeelObserver {
public:
    void OnLocaleChanged(const std::string& l) override { locales.push_back(l); }
    void OnThemeChanged(const std::string& t) override { themes.push_back(t); }
    std::vector<std::string> locales, themes;
};

LookAndFeelManager Make(const ioPath& root) { return LookAndFeelManager(root, "ThemeName", {"qt"}, {"core"}); }

// Gives the locale expected for an unusable stored value: the system's if it is a known one, else
// en_US. It is computed so that the tests pass whatever the machine's language is.
std::string Fallback()
{
    const auto& known = ILookAndFeelManager::GetKnownLocales();
    const std::string system = QLocale::system().name().toStdString();
    return std::find(known.begin(), known.end(), system) != known.end() ? system : "en_US";
}

TEST(LookAndFeelManagerTest, OnlyListedLocalesAreUsed)
{
    // A stored locale must equal a known one exactly. "de_de" differs from "de_DE" in case alone
    // and already falls back, and so do values that would lead out of a folder if used in a path.
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"de_DE", "de_DE"},
        {"zh_TW", "zh_TW"},
        {"unknown", Fallback()},
        {"", Fallback()},
        {"../../../etc", Fallback()},
        {"de_DE/../../x", Fallback()},
        {"de_de", Fallback()},
    };
    for (const auto& c : cases) {
        auto m = Make(GetPathToResources());
        m.Initialize(c.stored, ILookAndFeelManager::themeDark);
        EXPECT_EQ(c.expected, m.GetCurrentLocale()) << "stored: " << c.stored;
    }
}

TEST(LookAndFeelManagerTest, TheDarkThemeCarriesAStyleSheet)
{
    auto m = Make(GetPathToResources());
    m.Initialize("en_US", "Dark");
    EXPECT_EQ("Dark", m.GetCurrentTheme());
    EXPECT_NE(std::string::npos, m.GetStyleSheet().find("QWidget"));
    EXPECT_EQ("Dark", m.GetThemeDisplayName("Dark"));
}

TEST(LookAndFeelManagerTest, AnUnknownThemeGivesTheDefaultTheme)
{
    auto m = Make(GetPathToResources());
    // Used unchecked in a path, this name would leave the themes folder.
    m.Initialize("en_US", "../Dark");
    EXPECT_EQ(ILookAndFeelManager::themeDefault, m.GetCurrentTheme());
}

TEST(LookAndFeelManagerTest, MissingThemesAreAConfigurationError)
{
    const QString empty = Brenic::Test::TestHome() + "/emptyResources";
    QDir().mkpath(empty);
    ioPath root;
    // Building the manager must succeed without themes; only Initialize looks for them, so just
    // that call is expected to throw.
    auto m = Make(root.innerFrom(empty));
    EXPECT_THROW(m.Initialize("en_US", "Dark"), Brenic::Exception);
}

TEST(LookAndFeelManagerTest, ChangesAreToldToObserversOnlyWhenTheyHappen)
{
    const QString res = Brenic::Test::TestHome() + "/twoThemes";
    for (const char* t : {"Dark", "Light"}) {
        QDir().mkpath(res + "/themes/" + t);
        QFile f(res + "/themes/" + t + "/style.qss");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("/* ") + t + " */");
    }
    ioPath root;
    auto m = Make(root.innerFrom(res));
    // Initialize comes before the registration, so the starting values are not among the recorded
    // changes.
    m.Initialize("en_US", "Dark");
    RecordingObserver o;
    m.RegisterObserver(&o);
    // Of the five calls two are changes. The second "Light" is already current, and "Nope" has no
    // folder and leaves Light in place, where Initialize would have taken the default theme.
    // "fr_FR" is a known locale and "xx_XX" is not. That leaves one entry in each list.
    m.SetTheme("Light");
    m.SetTheme("Light");
    m.SetTheme("Nope");
    m.SetLocale("fr_FR");
    m.SetLocale("xx_XX");
    EXPECT_EQ(std::vector<std::string>{"Light"}, o.themes);
    EXPECT_EQ(std::vector<std::string>{"fr_FR"}, o.locales);
    EXPECT_EQ("/* Light */", m.GetStyleSheet());
    // The manager holds a pointer to the observer, which is destroyed before it, so the observer
    // is taken out first.
    m.UnregisterObserver(&o);
}

// Writes one theme "Dark" with the given sheet under a fresh resources folder and returns a
// manager of it that knows two scopes.
LookAndFeelManager MakeScoped(const char* folder, const QByteArray& sheet)
{
    const QString res = Brenic::Test::TestHome() + "/" + folder;
    QDir().mkpath(res + "/themes/Dark");
    QFile f(res + "/themes/Dark/style.qss");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(sheet);
    f.close();
    ioPath root;
    return LookAndFeelManager(root.innerFrom(res), "ThemeName", {"qt"}, {"core"},
                              {{"dialog", {"Brenic--Dialog"}}, {"panel", {"Panel", "Page"}}});
}

TEST(LookAndFeelManagerTest, RulesThatOnlyNameAScopesTypesGoToThatScopeInTheSheetsOrder)
{
    // Each rule tries one trap for the splitting. Braces and commas inside comments, quoted
    // strings and attribute brackets are not syntax. A rule moves to a scope only if all its
    // selectors name scope types, so the one with QLabel#other stays. Brenic--DialogBox merely
    // begins like a scope type, and #Panel and .Page are an id and a class selector, so these stay
    // too.
    const QByteArray sheet = "/* head, { not a rule } */\n"
                             "QWidget { color: #e6e6e6; }\n"
                             "Brenic--Dialog QLabel { qproperty-text: \"a { b, Panel }\"; }\n"
                             "Panel QCheckBox::indicator, Page[kind=\"x,y\"] QLabel { width: 16px; }\n"
                             "Brenic--Dialog QLabel, QLabel#other { color: red; }\n"
                             "Brenic--DialogBox QLabel { color: blue; }\n"
                             "Brenic--Dialog QPushButton, Panel QPushButton { padding: 0; }\n"
                             "#Panel, .Page, * { margin: 1px; }\n"
                             "Brenic--Dialog { /* } */ border: none; }\n";
    auto m = MakeScoped("scopedTheme", sheet);
    m.Initialize("en_US", "Dark");
    EXPECT_EQ("/* head, { not a rule } */\n"
              "QWidget { color: #e6e6e6; }\n"
              "Brenic--Dialog QLabel, QLabel#other { color: red; }\n"
              "Brenic--DialogBox QLabel { color: blue; }\n"
              "#Panel, .Page, * { margin: 1px; }\n",
              m.GetStyleSheet());
    // The rule for Brenic--Dialog and Panel buttons names types of two scopes. It is copied whole
    // into both, so it shows up here and in the panel sheet, and is gone from the application's.
    EXPECT_EQ("Brenic--Dialog QLabel { qproperty-text: \"a { b, Panel }\"; }\n"
              "Brenic--Dialog QPushButton, Panel QPushButton { padding: 0; }\n"
              "Brenic--Dialog { /* } */ border: none; }\n",
              m.GetScopedStyleSheet("dialog"));
    EXPECT_EQ("Panel QCheckBox::indicator, Page[kind=\"x,y\"] QLabel { width: 16px; }\n"
              "Brenic--Dialog QPushButton, Panel QPushButton { padding: 0; }\n",
              m.GetScopedStyleSheet("panel"));
    // An unknown scope name gives an empty sheet, not an error.
    EXPECT_EQ("", m.GetScopedStyleSheet("other"));
}

TEST(LookAndFeelManagerTest, WithoutScopesTheWholeSheetIsTheApplications)
{
    const QByteArray sheet = "Brenic--Dialog QLabel { color: red; }\nQWidget { color: #e6e6e6; }";
    // Called only for the theme file it writes; the manager it returns knows scopes and is
    // dropped.
    MakeScoped("unscopedTheme", sheet);
    ioPath root;
    auto m = Make(root.innerFrom(Brenic::Test::TestHome() + "/unscopedTheme"));
    m.Initialize("en_US", "Dark");
    // Without scopes the text must come through unchanged, down to the missing line break at its
    // end.
    EXPECT_EQ(sheet.toStdString(), m.GetStyleSheet());
    EXPECT_EQ("", m.GetScopedStyleSheet("dialog"));
}

TEST(LookAndFeelManagerTest, InterfaceConstants)
{
    // The list is pinned by its size and both ends, so adding a locale means changing this test as
    // well.
    EXPECT_EQ(14u, ILookAndFeelManager::GetKnownLocales().size());
    EXPECT_EQ("en_US", ILookAndFeelManager::GetKnownLocales().front());
    EXPECT_EQ("zh_TW", ILookAndFeelManager::GetKnownLocales().back());
    EXPECT_EQ(ILookAndFeelManager::localeUnknown, ILookAndFeelManager::localeDefault);
    // Falling back to the default theme therefore means the dark one.
    EXPECT_EQ(ILookAndFeelManager::themeDark, ILookAndFeelManager::themeDefault);
}

} // namespace

// The theme's link colour reaches the palette, where the links of rich texts take theirs from:
// a style sheet alone leaves them the light theme's dark blue.
TEST(StyledPaletteTest, TheThemesLinkColourBecomesThePalettes)
{
    // The palette and the style sheet belong to the whole application, so the palette is kept here
    // and both are put back at the end for later tests.
    const QPalette before = QApplication::palette();
    // Qt writes the namespace separator "::" as "--" in style sheet type names, and qproperty-
    // sets a property of the matching widget.
    qApp->setStyleSheet("Brenic--Util--StyledPalette { qproperty-linkColor: #6fa8ff; }");
    {
        // The object lives only within this block: the colours must stay in the application
        // palette after it is gone.
        Brenic::Util::StyledPalette palette(nullptr);
        EXPECT_EQ(palette.GetLinkColor(), QColor("#6fa8ff"));
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Link), QColor("#6fa8ff"));
    EXPECT_EQ(QApplication::palette().color(QPalette::LinkVisited), QColor("#6fa8ff"));
    qApp->setStyleSheet(QString());
    QApplication::setPalette(before);
}

#include "framework/LookAndFeelManager.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <algorithm>
#include <glog/logging.h>

namespace Brenic {
namespace App {

const std::string ILookAndFeelManager::LOCALES = "locales";
const std::string ILookAndFeelManager::THEMES = "themes";
const std::string ILookAndFeelManager::ROOT = "resources";
const std::string ILookAndFeelManager::locale = "locale";
const std::string ILookAndFeelManager::localeUnknown = "unknown";
const std::string ILookAndFeelManager::localeDefault = "unknown";
const std::string ILookAndFeelManager::theme = "theme";
const std::string ILookAndFeelManager::themeDark = "Dark";
const std::string ILookAndFeelManager::themeLight = "Light";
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
    static const std::vector<std::string> locales = {English, Russian,   Japanese, Polish,    Italian,
                                                     German,  Turkish,   French,   Spanish,   Dutch,
                                                     Brazilian, SimpChinese, Korean, TradChinese};
    return locales;
}

LookAndFeelManager::LookAndFeelManager(const ioPath& resourcesPath, const std::string& themeNameKey,
                                       std::vector<std::string> translationDomains,
                                       std::vector<std::string> messageDomains)
    : m_resources(resourcesPath), m_themeNameKey(themeNameKey),
      m_translationDomains(std::move(translationDomains)), m_messageDomains(std::move(messageDomains))
{
}

LookAndFeelManager::~LookAndFeelManager()
{
    for (auto& t : m_translators)
        QCoreApplication::removeTranslator(t.get());
}

std::string LookAndFeelManager::ChooseLocale(const std::string& wanted) const
{
    // Only listed codes: the stored value builds a path under the locales folder.
    const auto& known = GetKnownLocales();
    if (std::find(known.begin(), known.end(), wanted) != known.end())
        return wanted;
    const std::string system = QLocale::system().name().toStdString();
    if (std::find(known.begin(), known.end(), system) != known.end())
        return system;
    return English;
}

void LookAndFeelManager::Initialize(const std::string& locale, const std::string& theme)
{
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
        if (translator->load(QString::fromStdString(domain), folder)) {
            QCoreApplication::installTranslator(translator.get());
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
    m_styleSheet = file.readAll().toStdString();
}

std::string LookAndFeelManager::GetCurrentLocale() const { return m_locale; }
std::string LookAndFeelManager::GetCurrentTheme() const { return m_theme; }
std::vector<std::string> LookAndFeelManager::GetLocales() const { return GetKnownLocales(); }

std::vector<std::string> LookAndFeelManager::GetThemes() const
{
    std::vector<std::string> themes;
    const QDir dir((m_resources / THEMES).ToQString());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFile::exists(dir.filePath(name + "/style.qss")))
            themes.push_back(name.toStdString());
    }
    return themes;
}

std::string LookAndFeelManager::GetThemeDisplayName(const std::string& theme) const
{
    const QSettings ini((m_resources / THEMES / theme / "theme.ini").ToQString(), QSettings::IniFormat);
    const QString name = ini.value(QString::fromStdString(m_themeNameKey)).toString();
    return name.isEmpty() ? theme : name.toUtf8().toStdString();
}

void LookAndFeelManager::SetLocale(const std::string& locale)
{
    const auto& known = GetKnownLocales();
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
    const std::string previous = m_theme;
    m_theme = theme;
    try {
        LoadStyleSheet();
    } catch (const Brenic::Exception& e) {
        LOG(ERROR) << "Cannot switch the theme: " << boost::diagnostic_information(e);
        m_theme = previous;
        return;
    }
    const auto observers = m_observers;
    for (ILookAndFeelObserver* o : observers)
        o->OnThemeChanged(m_theme);
}

std::string LookAndFeelManager::GetStyleSheet() const { return m_styleSheet; }
std::vector<std::string> LookAndFeelManager::GetMessageDomains() const { return m_messageDomains; }

void LookAndFeelManager::RegisterObserver(ILookAndFeelObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void LookAndFeelManager::UnregisterObserver(ILookAndFeelObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

} // namespace App
} // namespace Brenic

/*
 * Loads an INI file once, in the constructor, into members that the getters return as copies. The
 * required names are checked during loading, so a constructed object has them. Link addresses are
 * also resolved then, which leaves GetLink a plain map lookup. Only the locale changes afterwards,
 * so it alone is guarded by the mutex.
 */
#include "framework/CustomizationManager.h"

#include "core/Exception.h"
#include "framework/ResourcePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QIcon>
#include <QSettings>
#include <QWidget>

namespace Brenic {
namespace App {

namespace {
// A missing key gives an empty string. A value with a comma must be quoted in the file: QSettings
// reads it as a list otherwise, which also comes out empty here.
std::string Text(const QSettings& ini, const char* key)
{
    return ini.value(key).toString().trimmed().toUtf8().toStdString();
}

// A link is a web or mail address, or a file beside the customization file ("../README.md#help")
// that becomes a file address; a file that is not there gives no link rather than a dead one.
QString LinkAddress(const QString& value, const QString& folder)
{
    if (value.isEmpty())
        return QString();
    const QUrl url(value);
    // A one-letter scheme is a drive letter: "C:/help.html" parses with scheme "c" and is handled
    // as a file below, while "mailto:" and "https:" values are returned unchanged.
    if (!url.scheme().isEmpty() && url.scheme().size() > 1)
        return value;
    const int hash = value.indexOf('#');
    // In "../README.md#help" the hash is at 12, so the file looked up is "../README.md".
    const QString file = QDir(folder).absoluteFilePath(hash < 0 ? value : value.left(hash));
    if (!QFileInfo(file).isFile())
        return QString();
    // The fragment is set separately because fromLocalFile would encode a '#' as part of the file
    // name.
    QUrl local = QUrl::fromLocalFile(QDir::cleanPath(file));
    if (hash >= 0)
        local.setFragment(value.mid(hash + 1));
    return local.toString();
}
}

CustomizationManager::CustomizationManager(const std::string& fileName)
{
    QString path = QString::fromUtf8(fileName.c_str());
    if (QFileInfo(path).isRelative())
        path = GetPathToResources().ToQString() + "/" + path;
    // Built after the path is final, since its folder is the base for relative links below.
    const QFileInfo info(path);
    // Checked first because QSettings reports no error for a file that doesn't exist and would
    // just look empty.
    if (!info.isFile() || !info.isReadable())
        BOOST_THROW_EXCEPTION(Brenic::Exception("The customization file is missing or unreadable")
                              << Core::TagFilePath(path.toStdString()));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        BOOST_THROW_EXCEPTION(Brenic::Exception("The customization file cannot be read")
                              << Core::TagFilePath(path.toStdString()));

    m_applicationSettingsName = Text(ini, "Settings/ApplicationSettingsName");
    m_productSettingsName = Text(ini, "Settings/ProductSettingsName");
    m_productName = Text(ini, "Product/Name");
    m_productTitle = Text(ini, "Product/Title");
    m_version = Text(ini, "Product/Version");
    m_iconPath = Text(ini, "Product/Icon");
    m_hardwareAccelerationDisabled = ini.value("Product/DisableHardwareAcceleration", false).toBool();
    // The other values may be missing; the getters then return an empty string or false, and the
    // title falls back to the product name.
    if (m_applicationSettingsName.empty() || m_productName.empty())
        BOOST_THROW_EXCEPTION(Brenic::Exception("The customization file names no settings store or product")
                              << Core::TagFilePath(path.toStdString()));
    if (m_productTitle.empty())
        m_productTitle = m_productName;

    ini.beginGroup("Links");
    for (const QString& k : ini.childKeys()) {
        bool ok = false;
        const int key = k.toInt(&ok);
        // Link keys must be whole numbers: "51" is kept, "support" is skipped.
        if (!ok)
            continue;
        const QString address = LinkAddress(ini.value(k).toString().trimmed(), info.absolutePath());
        // An unresolved link gets no entry, so GetLink answers it like an unknown key, with an
        // empty string.
        if (!address.isEmpty())
            m_links[key] = address.toUtf8().toStdString();
    }
    ini.endGroup();
}

std::string CustomizationManager::GetApplicationSettingsName() const { return m_applicationSettingsName; }
std::string CustomizationManager::GetProductSettingsName() const { return m_productSettingsName; }
std::string CustomizationManager::GetProductName() const { return m_productName; }
std::string CustomizationManager::GetProductTitle() const { return m_productTitle; }
std::string CustomizationManager::GetVersion() const { return m_version; }
std::string CustomizationManager::GetIconPath() const { return m_iconPath; }
bool CustomizationManager::IsHardwareAccelerationDisabled() const { return m_hardwareAccelerationDisabled; }

std::string CustomizationManager::GetLink(int key) const
{
    auto it = m_links.find(key);
    return it == m_links.end() ? std::string() : it->second;
}

void CustomizationManager::SetLocale(const std::string& locale)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_locale = locale;
}

std::string CustomizationManager::GetLocale() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locale;
}

void CustomizationManager::CustomizeWidget(QWidget* widget) const
{
    if (!widget || !widget->isWindow())
        return;
    // windowIcon() falls back to the application's icon, so this applies only when neither the
    // window nor the application has one.
    if (!m_iconPath.empty() && widget->windowIcon().isNull())
        widget->setWindowIcon(QIcon(QString::fromUtf8(m_iconPath.c_str())));
}

} // namespace App
} // namespace Brenic

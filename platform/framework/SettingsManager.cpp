#include "framework/SettingsManager.h"

#include "core/Exception.h"

#include <QSettings>
#include <algorithm>
#include <glog/logging.h>

namespace Brenic {
namespace App {

const std::string ISettingsManager::KEY_AUTOUPDATE = "autoUpdate";
const bool ISettingsManager::DEFAULT_AUTOUPDATE = true;
const std::string ISettingsManager::KEY_STATISTICS = "sendStatistics";
// Off until the user ticks the box: nothing is recorded without consent.
const bool ISettingsManager::DEFAULT_STATISTICS = false;
const std::string ISettingsManager::NAME_EMAIL_SETTINGS = "Mail";

namespace {
QString Key(const std::string& key) { return QString::fromUtf8(key.c_str()); }
}

SettingsManager::SettingsManager(const QString& name, const QString& organisation, bool systemScope)
{
    if (name.isEmpty())
        BOOST_THROW_EXCEPTION(Brenic::Exception("The settings store has no name"));
    m_settings = std::make_unique<QSettings>(QSettings::IniFormat,
                                             systemScope ? QSettings::SystemScope : QSettings::UserScope,
                                             organisation, name);
    m_settings->setFallbacksEnabled(false);
    // A file that is there but damaged in part (a section header without its end) still gives
    // the values before the damage; the next change writes the file whole again. Only a file
    // that cannot be read at all stops the program.
    if (m_settings->status() == QSettings::FormatError)
        LOG(WARNING) << "The settings file " << m_settings->fileName().toStdString()
                     << " is damaged; the values that could be read are kept";
    else if (m_settings->status() != QSettings::NoError)
        BOOST_THROW_EXCEPTION(Brenic::Exception("Cannot read the settings store")
                              << Core::TagFilePath(m_settings->fileName().toStdString()));
}

SettingsManager::~SettingsManager()
{
    m_settings->sync();
}

QString SettingsManager::GetFileName() const
{
    return m_settings->fileName();
}

QVariant SettingsManager::Read(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->value(Key(key));
}

bool SettingsManager::GetBool(const std::string& key, bool defaultValue) const
{
    const QVariant v = Read(key);
    return v.isValid() ? v.toBool() : defaultValue;
}

int SettingsManager::GetInt(const std::string& key, int defaultValue) const
{
    const QVariant v = Read(key);
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : defaultValue;
}

double SettingsManager::GetDouble(const std::string& key, double defaultValue) const
{
    const QVariant v = Read(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : defaultValue;
}

std::string SettingsManager::GetString(const std::string& key, const std::string& defaultValue) const
{
    const QVariant v = Read(key);
    return v.isValid() ? v.toString().toUtf8().toStdString() : defaultValue;
}

QByteArray SettingsManager::GetByteArray(const std::string& key, const QByteArray& defaultValue) const
{
    const QVariant v = Read(key);
    return v.isValid() ? v.toByteArray() : defaultValue;
}

bool SettingsManager::Contains(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->contains(Key(key));
}

void SettingsManager::Write(const std::string& key, const QVariant& value)
{
    QVariant old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_settings->value(Key(key));
        // The INI file keeps text only; compare in that form so that rewriting a value is no change.
        if (old.isValid() && value.isValid() && old.toString() == value.toString() && old.toByteArray() == value.toByteArray())
            return;
        if (!old.isValid() && !value.isValid())
            return;
        if (value.isValid())
            m_settings->setValue(Key(key), value);
        else
            m_settings->remove(Key(key));
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError && !WrittenDespiteStatus(key, value))
            LOG(ERROR) << "Cannot write the settings file " << m_settings->fileName().toStdString();
    }
    Notify(key, old, value);
}

bool SettingsManager::WrittenDespiteStatus(const std::string& key, const QVariant& value)
{
    // QSettings keeps the first error it met for good, a damaged file read long ago included, so
    // its status says nothing of this write. A store read afresh from the file tells: when it
    // reads without error and holds the value, the write went through and the fresh store,
    // clean of the old error, takes over.
    auto fresh = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
    fresh->setFallbacksEnabled(false);
    if (fresh->status() != QSettings::NoError)
        return false;
    const QVariant stored = fresh->value(Key(key));
    const bool written = value.isValid() ? stored.isValid() && stored.toString() == value.toString() &&
                                               stored.toByteArray() == value.toByteArray()
                                         : !stored.isValid();
    if (written)
        m_settings = std::move(fresh);
    return written;
}

void SettingsManager::SetBool(const std::string& key, bool value) { Write(key, value); }
void SettingsManager::SetInt(const std::string& key, int value) { Write(key, value); }
void SettingsManager::SetDouble(const std::string& key, double value) { Write(key, value); }
void SettingsManager::SetString(const std::string& key, const std::string& value)
{
    Write(key, QString::fromUtf8(value.c_str(), static_cast<int>(value.size())));
}
void SettingsManager::SetByteArray(const std::string& key, const QByteArray& value) { Write(key, value); }
void SettingsManager::Remove(const std::string& key) { Write(key, QVariant()); }

void SettingsManager::Notify(const std::string& key, const QVariant& oldValue, const QVariant& newValue)
{
    std::vector<ISettingsObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_observersMutex);
        observers = m_observers;
    }
    for (ISettingsObserver* o : observers) {
        bool stillRegistered = false;
        {
            std::lock_guard<std::mutex> lock(m_observersMutex);
            stillRegistered = std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end();
        }
        if (stillRegistered)
            o->OnSettingChanged(key, oldValue, newValue);
    }
}

void SettingsManager::RegisterObserver(ISettingsObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard<std::mutex> lock(m_observersMutex);
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SettingsManager::UnregisterObserver(ISettingsObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observersMutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

} // namespace App
} // namespace Brenic

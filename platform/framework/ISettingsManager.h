// A typed key/value settings store with change observers. Reads return the stored value or the
// given default; writes are stored at once and seen by the next read.
#pragma once

#include <QByteArray>
#include <QVariant>
#include <string>

namespace Brenic {
namespace App {

class ISettingsObserver {
public:
    virtual ~ISettingsObserver() = default;
    // Called once per write that changed the stored value, after the store holds the new value.
    // An absent value arrives as an invalid QVariant.
    virtual void OnSettingChanged(const std::string& key, const QVariant& oldValue, const QVariant& newValue) = 0;
};

class ISettingsManager {
public:
    static const std::string KEY_AUTOUPDATE;
    static const bool DEFAULT_AUTOUPDATE;
    static const std::string KEY_STATISTICS;
    static const bool DEFAULT_STATISTICS;
    static const std::string NAME_EMAIL_SETTINGS;

    virtual ~ISettingsManager() = default;

    virtual bool GetBool(const std::string& key, bool defaultValue) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    virtual double GetDouble(const std::string& key, double defaultValue) const = 0;
    // UTF-8 text.
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual QByteArray GetByteArray(const std::string& key, const QByteArray& defaultValue) const = 0;
    virtual bool Contains(const std::string& key) const = 0;

    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetDouble(const std::string& key, double value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetByteArray(const std::string& key, const QByteArray& value) = 0;
    virtual void Remove(const std::string& key) = 0;

    virtual void RegisterObserver(ISettingsObserver* observer) = 0;
    virtual void UnregisterObserver(ISettingsObserver* observer) = 0;
};

} // namespace App
} // namespace Brenic

// The settings store over QSettings (an INI file per store under the user's configuration folder,
// in the organisation's subfolder).
#pragma once

#include "framework/ISettingsManager.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class QSettings;

namespace Brenic {
namespace App {

class SettingsManager : public ISettingsManager {
public:
    // systemScope false: the user's own store. Throws Brenic::Exception when the store exists but
    // cannot be read; a file damaged in part gives what can be read of it.
    SettingsManager(const QString& name, const QString& organisation, bool systemScope);
    ~SettingsManager() override;

    bool GetBool(const std::string& key, bool defaultValue) const override;
    int GetInt(const std::string& key, int defaultValue) const override;
    double GetDouble(const std::string& key, double defaultValue) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    QByteArray GetByteArray(const std::string& key, const QByteArray& defaultValue) const override;
    bool Contains(const std::string& key) const override;

    void SetBool(const std::string& key, bool value) override;
    void SetInt(const std::string& key, int value) override;
    void SetDouble(const std::string& key, double value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetByteArray(const std::string& key, const QByteArray& value) override;
    void Remove(const std::string& key) override;

    void RegisterObserver(ISettingsObserver* observer) override;
    void UnregisterObserver(ISettingsObserver* observer) override;

    QString GetFileName() const;

private:
    QVariant Read(const std::string& key) const;
    void Write(const std::string& key, const QVariant& value);
    // After a sync whose status is an error: whether the file holds the value all the same.
    bool WrittenDespiteStatus(const std::string& key, const QVariant& value);
    void Notify(const std::string& key, const QVariant& oldValue, const QVariant& newValue);

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    std::mutex m_observersMutex;
    std::vector<ISettingsObserver*> m_observers;
};

} // namespace App
} // namespace Brenic

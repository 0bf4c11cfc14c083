// Reads the product customization from an INI file in the resources folder (or at an absolute
// path). A missing file or one without the store names throws Brenic::Exception.
#pragma once

#include "framework/ICustomizationManager.h"

#include <map>
#include <mutex>

namespace Brenic {
namespace App {

class CustomizationManager : public ICustomizationManager {
public:
    explicit CustomizationManager(const std::string& fileName);

    std::string GetApplicationSettingsName() const override;
    std::string GetProductSettingsName() const override;
    std::string GetProductName() const override;
    std::string GetProductTitle() const override;
    std::string GetVersion() const override;
    std::string GetIconPath() const override;
    std::string GetLink(int key) const override;
    void SetLocale(const std::string& locale) override;
    std::string GetLocale() const override;
    void CustomizeWidget(QWidget* widget) const override;
    bool IsHardwareAccelerationDisabled() const override;

private:
    std::string m_applicationSettingsName;
    std::string m_productSettingsName;
    std::string m_productName;
    std::string m_productTitle;
    std::string m_version;
    std::string m_iconPath;
    bool m_hardwareAccelerationDisabled = false;
    std::map<int, std::string> m_links;
    mutable std::mutex m_mutex;
    std::string m_locale;
};

} // namespace App
} // namespace Brenic

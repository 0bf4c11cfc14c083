// Product customization: the names of the settings stores, the product's texts and version, its
// links, and the hooks through which the product adjusts the main window and dialogs.
#pragma once

#include <string>

class QWidget;

namespace Brenic {
namespace App {

class ICustomizationManager {
public:
    virtual ~ICustomizationManager() = default;

    // Names of the application and product settings stores (Latin-1); the product name may be empty.
    virtual std::string GetApplicationSettingsName() const = 0;
    virtual std::string GetProductSettingsName() const = 0;

    virtual std::string GetProductName() const = 0;
    // Window title text, UTF-8; never empty.
    virtual std::string GetProductTitle() const = 0;
    virtual std::string GetVersion() const = 0;
    // A path that QPixmap can load (a resource or a file); may be empty.
    virtual std::string GetIconPath() const = 0;
    // The web address of a link key, or an empty text when the product has none.
    virtual std::string GetLink(int key) const = 0;

    virtual void SetLocale(const std::string& locale) = 0;
    virtual std::string GetLocale() const = 0;

    // Gives a window or dialog the product's title and icon.
    virtual void CustomizeWidget(QWidget* widget) const = 0;

    // Whether the product offers no hardware-acceleration choices (false unless the product says so).
    virtual bool IsHardwareAccelerationDisabled() const { return false; }
};

} // namespace App
} // namespace Brenic

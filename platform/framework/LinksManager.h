// The links of the product's customization file.
#pragma once

#include "framework/ILinksManager.h"

#include <memory>

namespace Brenic {
namespace App {

class ICustomizationManager;

class LinksManager : public ILinksManager {
public:
    explicit LinksManager(std::shared_ptr<const ICustomizationManager> customization);
    QString GetUrl(int key) const override;

private:
    std::shared_ptr<const ICustomizationManager> m_customization;
};

} // namespace App
} // namespace Brenic

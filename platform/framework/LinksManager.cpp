/*
 * Asks the shared customization object for the link and decodes it from UTF-8; without that object
 * the result is empty.
 */
#include "framework/LinksManager.h"

#include "framework/ICustomizationManager.h"

namespace Brenic {
namespace App {

LinksManager::LinksManager(std::shared_ptr<const ICustomizationManager> customization)
    : m_customization(std::move(customization))
{
}

QString LinksManager::GetUrl(int key) const
{
    return m_customization ? QString::fromUtf8(m_customization->GetLink(key).c_str()) : QString();
}

} // namespace App
} // namespace Brenic

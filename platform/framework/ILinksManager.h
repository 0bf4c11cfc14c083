// Turns link keys into web addresses.
#pragma once

#include <QString>

namespace Brenic {
namespace App {

class ILinksManager {
public:
    virtual ~ILinksManager() = default;
    // An empty text when the product has no address for the key.
    virtual QString GetUrl(int key) const = 0;
};

} // namespace App
} // namespace Brenic

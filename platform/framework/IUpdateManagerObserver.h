// Told about the update dialogs (for statistics).
#pragma once

#include "core/Version.h"

namespace Brenic {
namespace App {

class IUpdateManagerObserver {
public:
    virtual ~IUpdateManagerObserver() = default;
    // An offer of the offered version is shown while the installed one runs.
    virtual void UpdateShowEvent(const Core::Version& installed, const Core::Version& offered) = 0;
    // The user follows that offer.
    virtual void UpdateClickEvent(const Core::Version& installed, const Core::Version& offered) = 0;
    virtual void BeforeShowEvent() = 0;
    virtual void AfterShowEvent() = 0;
};

} // namespace App
} // namespace Brenic

// Told about the update dialogs (for statistics).
#pragma once

namespace Brenic {
namespace App {

class IUpdateManagerObserver {
public:
    virtual ~IUpdateManagerObserver() = default;
    virtual void UpdateShowEvent() = 0;
    virtual void UpdateClickEvent() = 0;
    virtual void BeforeShowEvent() = 0;
    virtual void AfterShowEvent() = 0;
};

} // namespace App
} // namespace Brenic

// Update checks. This build has no update service: no update is ever found, nothing is downloaded
// or run; a check the user asked for says so in a notice.
#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace Brenic {
namespace App {

class IUpdateManagerObserver;

class UpdateManager {
public:
    // automatic: the start-up check, which shows nothing when no update is known.
    // Returns whether an update was found (always false).
    static bool CheckForUpdates(QWidget* parent, bool automatic, const std::function<QWidget*()>& parentWindow,
                                const std::vector<IUpdateManagerObserver*>& observers);
};

} // namespace App
} // namespace Brenic

// The maker's sibling applications as this one knows them: where they are installed (the shared
// product list), under which connect id they are on the bus, and how to launch one or tell whether it
// runs. This product ships every table empty: no sibling is known, found or launched.
#pragma once

#include "core/ioPath.h"
#include "framework/ICustomizationManager.h"
#include "framework/ProductAppID.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace Brenic {
namespace App {
namespace AppManager {

// A sibling application, or a module of one.
enum AppID : int {};

typedef std::pair<ProductAppID, ioPath> AppInfo;
typedef std::vector<AppInfo> AppInfoList;

class CompareFunction {
public:
    virtual ~CompareFunction() = default;
    // Whether the first entry goes before the second.
    virtual bool operator()(const AppInfo& first, const AppInfo& second) const = 0;
};

// The running application's connect id, made of the product's version, name, title and settings name.
QString GetCurrentConnectId(const std::shared_ptr<ICustomizationManager>& customization);
// The same with the application id of the AppID (empty when it has none).
QString GetCurrentConnectId(const std::shared_ptr<ICustomizationManager>& customization, AppID appId);

// The installed applications of the AppID other than the running one, in the product list's order.
AppInfoList GetListAppInfo(AppID appId, const std::shared_ptr<ICustomizationManager>& customization);
// The same ordered by the function (when given) and the running application's own entry last.
AppInfoList GetOrderedListAppInfo(AppID appId, const std::shared_ptr<ICustomizationManager>& customization,
                                  const std::shared_ptr<CompareFunction>& compare);

QString GetProcessName(AppID appId);
bool IsVaildAppId(AppID appId, const QString& connectId);
bool IsConnectionAllowed(const QString& first, const QString& second);
bool RunProcess(AppID appId);
// Starts the program detached with an argument list (never through a shell); only from an absolute
// install folder or with no folder at all.
bool RunProcess(AppID appId, const ioPath& folder, const QStringList& arguments);
bool IsProcessRunning(AppID appId);

} // namespace AppManager
} // namespace App
} // namespace Brenic

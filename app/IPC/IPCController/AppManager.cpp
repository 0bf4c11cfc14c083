/*
 * Resolves an AppID through constant tables to an application id, a program name and a module
 * parameter, and reads installed products from a settings file. Connect ids link the two: settings
 * keys are parsed as ProductAppID and compared by application id, while the values are install
 * folders. Launching and detecting use the same name and module parameter, so IsProcessRunning
 * looks for what RunProcess starts. An AppID missing from the tables is an ordinary case, not an
 * error.
 */
#include "IPC/IPCController/AppManager.h"

#include "core/AppLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <algorithm>
#include <glog/logging.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {
namespace App {
namespace AppManager {

namespace {
// The product's tables: empty in this product.
const std::map<AppID, std::string> g_mapAppId;
const QMap<AppID, QStringList> modulesCmdPrms;
const std::map<AppID, QString> g_appManagerProdAppId;
const std::string g_debugSuffix;
const std::string g_ext;
// Where the maker-wide settings with the product list live: nowhere in this product.
const QString g_GlobalBrenicSettings;

// The shared store is read only from a file of this user (or root) that nobody else may change, since
// its folders decide what would be launched.
bool IsTrustedStore(const QString& path)
{
    struct stat info {};
    // stat follows symbolic links, so owner and mode are those of the final file. Mode 0644
    // passes, 0664 fails on the group write bit, and a file that cannot be examined is refused.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_uid == ::getuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::vector<std::pair<QString, QString>> GetListAppInfo()
{
    std::vector<std::pair<QString, QString>> list;
    if (g_GlobalBrenicSettings.isEmpty() || !IsTrustedStore(g_GlobalBrenicSettings))
        return list;
    static QSettings* base = new QSettings(g_GlobalBrenicSettings, QSettings::NativeFormat);
    if (!base->childGroups().contains("ProductList"))
        return list;
    // The settings object is shared by all calls, so the group must be closed again below; left
    // open, the next call would look for ProductList inside ProductList and return nothing.
    base->beginGroup("ProductList");
    for (const QString& key : base->childKeys())
        list.emplace_back(key, base->value(key, QString()).toString());
    base->endGroup();
    return list;
}

QString AppIdOf(AppID appId)
{
    auto it = g_appManagerProdAppId.find(appId);
    return it == g_appManagerProdAppId.end() ? QString() : it->second;
}

// An entry with an empty program name counts as missing. Callers test this first, which keeps
// their later at() from throwing.
bool AppIdAvailable(AppID appId)
{
    auto it = g_mapAppId.find(appId);
    return it != g_mapAppId.end() && !it->second.empty();
}

QString FirstModuleParameter(AppID appId)
{
    const QStringList parameters = modulesCmdPrms.value(appId);
    return parameters.isEmpty() ? QString() : parameters.first();
}
} // namespace

QString GetCurrentConnectId(const std::shared_ptr<ICustomizationManager>& customization)
{
    if (!customization)
        return ProductAppID(QString(), QString(), std::array<int, 4>{{-1, -1, -1, -1}}, QString()).ToString();
    const Core::Version version = Core::Version::FromString(customization->GetVersion());
    std::array<int, 4> numbers{{version.Major(), version.Minor(), version.Patch(), version.Build()}};
    // Only a patch of -1 is replaced: 5, 2, -1, -1 becomes 5, 2, 0, -1.
    if (numbers[2] == -1)
        numbers[2] = 0;
    return ProductAppID(QString::fromUtf8(customization->GetApplicationSettingsName().c_str()),
                        QString::fromUtf8(customization->GetProductName().c_str()), numbers,
                        QString::fromUtf8(customization->GetProductSettingsName().c_str()))
        .ToString();
}

QString GetCurrentConnectId(const std::shared_ptr<ICustomizationManager>& customization, AppID appId)
{
    ProductAppID id(GetCurrentConnectId(customization));
    id.SetAppID(AppIdOf(appId));
    return id.ToString();
}

AppInfoList GetListAppInfo(AppID appId, const std::shared_ptr<ICustomizationManager>& customization)
{
    AppInfoList list;
    const QString wanted = AppIdOf(appId);
    // Without this stop, an unknown AppID would match listed products whose own application id is
    // empty.
    if (wanted.isEmpty())
        return list;
    const QString current = GetCurrentConnectId(customization);
    for (const auto& entry : GetListAppInfo()) {
        const ProductAppID id(entry.first);
        if (id.GetAppID() != wanted || entry.first == current)
            continue;
        list.emplace_back(id, ioPath(entry.second.toStdString()));
    }
    return list;
}

AppInfoList GetOrderedListAppInfo(AppID appId, const std::shared_ptr<ICustomizationManager>& customization,
                                  const std::shared_ptr<CompareFunction>& compare)
{
    AppInfoList list = GetListAppInfo(appId, customization);
    // Sorting through reverse iterators leaves the entry that compare ranks first at the back: a
    // ranking of A, B, C gives C, B, A, followed by the own entry.
    if (compare)
        std::sort(list.rbegin(), list.rend(),
                  [&](const AppInfo& a, const AppInfo& b) { return (*compare)(a, b); });
    // Added for unknown AppIDs too, so the result is never empty and this application's own folder
    // is the last place tried.
    list.emplace_back(ProductAppID(GetCurrentConnectId(customization, appId)),
                      Core::AppLocations::GetLocations().applicationDirectory);
    return list;
}

QString GetProcessName(AppID appId)
{
    if (!AppIdAvailable(appId))
        return QString();
    return QString::fromUtf8((g_mapAppId.at(appId) + g_debugSuffix + g_ext).c_str());
}

bool IsVaildAppId(AppID appId, const QString& connectId)
{
    const QString wanted = AppIdOf(appId);
    return !wanted.isEmpty() && ProductAppID(connectId).GetAppID() == wanted;
}

// The arguments are not interchangeable: only the first is looked up in the product list, by
// second name and application id. If it is not listed, both ids must be valid and share the second
// name.
bool IsConnectionAllowed(const QString& first, const QString& second)
{
    const ProductAppID one(first);
    if (!one.IsValid())
        return false;
    for (const auto& entry : GetListAppInfo()) {
        const ProductAppID listed(entry.first);
        if (listed.GetName2() == one.GetName2() && listed.GetAppID() == one.GetAppID())
            return true;
    }
    const ProductAppID two(second);
    return two.IsValid() && two.GetName2() == one.GetName2();
}

bool RunProcess(AppID appId)
{
    return RunProcess(appId, ioPath(), QStringList());
}

bool RunProcess(AppID appId, const ioPath& folder, const QStringList& arguments)
{
    if (!AppIdAvailable(appId))
        return false;
    const QString folderText = folder.ToQString();
    // A relative folder would depend on the current working directory. An empty one is accepted,
    // and the bare program name is then searched for in PATH.
    if (!folderText.isEmpty() && !QDir::isAbsolutePath(folderText)) {
        LOG(ERROR) << "Refused to launch from a folder that is not absolute: " << folderText.toStdString();
        return false;
    }
    const QString name = QString::fromUtf8(g_mapAppId.at(appId).c_str());
    const QString program = (folderText.isEmpty() ? name : QDir(folderText).filePath(name)) +
                            QString::fromUtf8(g_debugSuffix.c_str()) + QString::fromUtf8(g_ext.c_str());
    // The module parameter always takes the first place, as an empty string when there is none, so
    // the caller's arguments start at the second.
    return QProcess::startDetached(program, QStringList{FirstModuleParameter(appId)} + arguments, folderText);
}

bool IsProcessRunning(AppID appId)
{
    if (!AppIdAvailable(appId))
        return false;
    // A process whose program has the name (and, when the module has one, the module parameter).
    const QString name = GetProcessName(appId);
    const QByteArray parameter = FirstModuleParameter(appId).toUtf8();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Names that are not numbers, such as "sys", convert to 0 and are skipped, which leaves
        // the process folders.
        if (pid.toLongLong() <= 0)
            continue;
        QFile commandLine("/proc/" + pid + "/cmdline");
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates arguments with zero bytes: "/opt/x/tool", zero, "-m", zero splits
        // into "/opt/x/tool", "-m" and an empty tail, and the first gives the name "tool".
        const QList<QByteArray> args = commandLine.readAll().split('\0');
        if (args.isEmpty() || QFileInfo(QString::fromUtf8(args.first())).fileName() != name)
            continue;
        if (parameter.isEmpty() || args.contains(parameter))
            return true;
    }
    return false;
}

} // namespace AppManager
} // namespace App
} // namespace Brenic

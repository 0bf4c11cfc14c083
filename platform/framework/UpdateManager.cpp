/*
 * Answers an update check without contacting anything: an automatic check only logs, a manual one
 * shows a notice between the observers' before and after calls, and both return false.
 */
#include "framework/UpdateManager.h"

#include "framework/AlertBox.h"
#include "framework/IUpdateManagerObserver.h"

#include <QCoreApplication>
#include <glog/logging.h>

namespace Brenic {
namespace App {

bool UpdateManager::CheckForUpdates(QWidget* parent, bool automatic, const std::function<QWidget*()>& parentWindow,
                                    const std::vector<IUpdateManagerObserver*>& observers)
{
    LOG(INFO) << "Update check (" << (automatic ? "automatic" : "manual") << "): no update service";
    if (automatic)
        return false;
    // The callback is asked only when a notice will be shown; if set, its answer replaces parent,
    // even when that answer is null.
    QWidget* owner = parentWindow ? parentWindow() : parent;
    for (IUpdateManagerObserver* o : observers)
        if (o)
            o->BeforeShowEvent();
    AlertBox::Exec(0, QString(),
                   QCoreApplication::translate("UpdateManager", "Checking for updates is not available in this version."),
                   QMessageBox::Ok, owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::Ok);
    for (IUpdateManagerObserver* o : observers)
        if (o)
            o->AfterShowEvent();
    return false;
}

} // namespace App
} // namespace Brenic

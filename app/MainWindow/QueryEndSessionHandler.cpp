/*
 * Ties a member function of the window to the application's native event filter for as long as
 * this object lives. The window is its parent, so the bound pointer needs no ownership.
 */
#include "MainWindow/QueryEndSessionHandler.h"

#include "MainWindow/MainForm.h"

#include <QCoreApplication>
#include <boost/bind/bind.hpp>

namespace Brenic {

QueryEndSessionHandler::QueryEndSessionHandler(MainForm* window, bool (MainForm::*callback)()) : QObject(window)
{
    SetCallback(boost::bind(callback, window));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

QueryEndSessionHandler::~QueryEndSessionHandler()
{
    // The application object may already be gone at this point.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    m_callback.clear();
}

void QueryEndSessionHandler::SetCallback(boost::function<bool()> callback)
{
    m_callback = std::move(callback);
}

bool QueryEndSessionHandler::nativeEventFilter(const QByteArray&, void*, long*)
{
    return false;
}

} // namespace Brenic

// Answers the desktop's question whether the session may end. The native events of this platform
// carry no such question, so the filter passes every event on and the callback is not called.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <boost/function.hpp>

namespace Brenic {

class MainForm;

class QueryEndSessionHandler : public QObject, public QAbstractNativeEventFilter {
public:
    QueryEndSessionHandler(MainForm* window, bool (MainForm::*callback)());
    ~QueryEndSessionHandler() override;

    void SetCallback(boost::function<bool()> callback);
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    boost::function<bool()> m_callback;
};

} // namespace Brenic

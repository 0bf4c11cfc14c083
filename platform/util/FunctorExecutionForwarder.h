// Runs function objects on the thread that owns this object (as a rule the GUI thread), in the
// order they were forwarded. Forward may be called from any thread and returns at once; nothing
// forwarded runs after the forwarder is destroyed.
#pragma once

#include <QObject>
#include <functional>

namespace Brenic {
namespace Util {

class FunctorExecutionForwarder : public QObject {
    Q_OBJECT
public:
    explicit FunctorExecutionForwarder(QObject* parent = nullptr);
    ~FunctorExecutionForwarder() override;

    // Always queued, also on the owning thread, so a caller is never re-entered.
    void Forward(std::function<void()> fn);
};

} // namespace Util
} // namespace Brenic

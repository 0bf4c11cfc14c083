#include "util/FunctorExecutionForwarder.h"

#include <QMetaObject>

namespace Brenic {
namespace Util {

FunctorExecutionForwarder::FunctorExecutionForwarder(QObject* parent) : QObject(parent) {}

FunctorExecutionForwarder::~FunctorExecutionForwarder() = default;

void FunctorExecutionForwarder::Forward(std::function<void()> fn)
{
    if (!fn)
        return;
    // A queued invocation posts an event to this object: events to one receiver keep their order,
    // and pending ones are dropped when the receiver is deleted.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

} // namespace Util
} // namespace Brenic

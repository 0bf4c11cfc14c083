// Receives the allowed values of a codec parameter from an IPropertyConstraint.
#pragma once

#include "core/Property.h"
#include "core/RefCount.h"

namespace Brenic {
namespace Conf {

class IConstraintConsumer : public IRefCountable {
public:
    // An array property of the allowed values (64-bit integers).
    virtual void SetAllowedValues(const Core::Property& values) = 0;
};

} // namespace Conf
} // namespace Brenic

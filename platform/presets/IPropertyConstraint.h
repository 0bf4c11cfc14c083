// A constraint on one parameter of a codec: hands its allowed values to a consumer.
#pragma once

#include "presets/IConstraintConsumer.h"

namespace Brenic {
namespace Conf {

class IPropertyConstraint : public IRefCountable {
public:
    virtual void Accept(IConstraintConsumer& consumer) const = 0;
};

} // namespace Conf
} // namespace Brenic

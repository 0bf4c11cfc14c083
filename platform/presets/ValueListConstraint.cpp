/*
 * Hands a constraint's integers to a consumer as one array property of unnamed values.
 */
#include "presets/ValueListConstraint.h"

namespace Brenic {
namespace Conf {

SP<const ValueListConstraint> ValueListConstraint::Create(const std::vector<long long>& values)
{
    return SP<const ValueListConstraint>(new RefCountImpl<ValueListConstraint>(values));
}

void ValueListConstraint::Accept(IConstraintConsumer& consumer) const
{
    Core::Property values("values");
    // Set before the loop, so even an empty list arrives as an array.
    values.SetArrayType();
    for (long long v : m_values)
        values.Add(Core::Property("", v));
    consumer.SetAllowedValues(values);
}

} // namespace Conf
} // namespace Brenic

// A constraint that allows a fixed list of integers (a range is given by its two ends).
#pragma once

#include "presets/IPropertyConstraint.h"

#include <vector>

namespace Brenic {
namespace Conf {

class ValueListConstraint : public IPropertyConstraint {
public:
    static SP<const ValueListConstraint> Create(const std::vector<long long>& values);
    void Accept(IConstraintConsumer& consumer) const override;

protected:
    explicit ValueListConstraint(std::vector<long long> values) : m_values(std::move(values)) {}

private:
    std::vector<long long> m_values;
    template <class> friend class Brenic::RefCountImpl;
};

} // namespace Conf
} // namespace Brenic

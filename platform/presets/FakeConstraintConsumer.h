// A consumer that only keeps the values a constraint hands it, for reading them back.
#pragma once

#include "presets/IPropertyConstraint.h"

namespace Brenic {
namespace Conf {

class FakeConstraintConsumer : public IConstraintConsumer {
public:
    static SP<FakeConstraintConsumer> Create();
    void SetAllowedValues(const Core::Property& values) override { m_values = values; }
    // An empty array until a constraint filled it.
    const Core::Property& GetValues() const { return m_values; }

protected:
    FakeConstraintConsumer();

private:
    Core::Property m_values;
    template <class> friend class Brenic::RefCountImpl;
};

} // namespace Conf
} // namespace Brenic

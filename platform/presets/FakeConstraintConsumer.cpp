/*
 * Creates the reference-counted consumer with its value list already an array, so reading it early
 * finds no children.
 */
#include "presets/FakeConstraintConsumer.h"

namespace Brenic {
namespace Conf {

FakeConstraintConsumer::FakeConstraintConsumer() : m_values("values")
{
    m_values.SetArrayType();
}

SP<FakeConstraintConsumer> FakeConstraintConsumer::Create()
{
    return SP<FakeConstraintConsumer>(new RefCountImpl<FakeConstraintConsumer>());
}

} // namespace Conf
} // namespace Brenic

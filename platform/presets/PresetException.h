// A preset that cannot be used: malformed, or naming a container or encoder this build lacks.
#pragma once

#include "core/Exception.h"

namespace Brenic {
namespace Conf {

class PresetException : public Brenic::Exception {
public:
    using Brenic::Exception::Exception;
};

} // namespace Conf
} // namespace Brenic

// Keys of a container's own data (its metadata node).
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class IFormat {
public:
    inline static const std::string TAG_METADATA = "metadata";
};

} // namespace Conf
} // namespace Brenic

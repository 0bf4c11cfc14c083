// Adds named parameters to a statistics event when the tracker sends it.
#pragma once

#include <map>
#include <string>

namespace Brenic {
namespace Tracking {

class IDataFiller {
public:
    virtual ~IDataFiller() = default;
    // Writes its parameters into the event's map (a key already there gets the new value).
    virtual void appendParams(std::map<std::string, std::string>& params) = 0;
};

} // namespace Tracking
} // namespace Brenic

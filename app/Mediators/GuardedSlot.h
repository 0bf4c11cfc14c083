// The mediators' slots run the editor's and the player's work through this: a failure ends in the
// log, never in Qt's event loop (an exception leaving a slot ends the program).
#pragma once

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <exception>

namespace Brenic {

template <class Work>
void Guarded(const char* what, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        LOG(ERROR) << what << " failed: " << boost::diagnostic_information(e);
    } catch (...) {
        LOG(ERROR) << what << " failed: an unknown error";
    }
}

} // namespace Brenic

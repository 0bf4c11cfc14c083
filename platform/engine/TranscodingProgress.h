// Progress of one item or of the whole run.
#pragma once

#include "core/ioPath.h"

namespace Brenic {

struct Progress {
    int percent = 0;            // 0..100
    avTime elapsed = 0;         // microseconds of output written
    avTime remaining = -1;      // estimated microseconds left, -1 when unknown
    double speed = 0.0;         // output time over wall time
};

} // namespace Brenic

// How much of the machine one conversion job keeps busy, so that a run can put several jobs side
// by side while their encoders leave cores idle (sound, pictures, single-threaded encoders) and
// still not overload the processor or the memory.
#pragma once

#include "media/ConversionJob.h"

#include <cstdint>
#include <vector>

namespace Brenic {

// The machine: the cores this process may run on and the memory that is free for new processes.
struct MachineCapacity {
    int cores = 1;
    int64_t availableMemory = 0;  // 0 when unknown
    static MachineCapacity Current();
};

struct ConversionJobLoad {
    int cores = 1;        // cores the job's decoders and encoders keep busy
    int64_t memory = 0;   // bytes the worker is expected to hold
    bool multiThreaded = false;  // its video encoder runs on several threads

    // The load of a job whose video output is width x height pixels (0 x 0 without a picture);
    // a packet copy (rapidcopy) only reads and writes.
    static ConversionJobLoad Estimate(const Media::ConversionJob& job, int width, int height, bool rapidcopy,
                                      int machineCores);

    // Whether this job may start beside the running ones: never more workers than cores; a
    // single-threaded job only while the running ones leave a core idle, a multi-threaded one while
    // they keep fewer than twice the cores busy; and their memory with this job's stays within
    // three quarters of the free memory. With nothing running a job always starts.
    bool FitsBeside(const std::vector<ConversionJobLoad>& running, const MachineCapacity& machine) const;
};

} // namespace Brenic

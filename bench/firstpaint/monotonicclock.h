#pragma once

#include <time.h>

namespace firstpaint {

// The system-wide monotonic clock in nanoseconds: the same in the benchmark and in the
// program it starts, so their readings subtract.
inline long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

} // namespace firstpaint

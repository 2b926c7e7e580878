#pragma once

// For a call into a library that is known to lose memory on bad input it refuses (FluidSynth
// 2.3 inside fluid_synth_sfload on a damaged bank): what it allocates while the object lives
// is not reported by LeakSanitizer. Header only, so the fuzz targets can use it too; nothing
// in a build without AddressSanitizer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_HAS_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_HAS_LSAN 1
#endif

#ifdef ORVANE_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

class LibraryLeaksIgnored
{
public:
#ifdef ORVANE_HAS_LSAN
    LibraryLeaksIgnored() { __lsan_disable(); }
    ~LibraryLeaksIgnored() { __lsan_enable(); }
#else
    // Declared by the caller for its scope alone: user-provided, so no unused-variable warning.
    LibraryLeaksIgnored() {}
    ~LibraryLeaksIgnored() {}
#endif
    LibraryLeaksIgnored(const LibraryLeaksIgnored&) = delete;
    LibraryLeaksIgnored& operator=(const LibraryLeaksIgnored&) = delete;
};

} // namespace testsupport

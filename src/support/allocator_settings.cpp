#include "support/allocator_settings.hpp"

// Any header of the C library defines __GLIBC__ where it is glibc; without
// one the test below would never hold.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace spme {

void settle_allocator_for_long_runs() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
  // Give back only what exceeds 256 MiB of free memory at the top of a
  // heap; grow a heap 16 MiB at a time; map apart only blocks of 32 MiB and
  // more (the buffers of a few blocks of rows stay in the heap).
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace spme

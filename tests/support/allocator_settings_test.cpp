// The allocator's settings for long runs take effect: a block of a few
// megabytes, which glibc would map apart by default (and fault in afresh
// each time), comes from the heap once they are set.

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "support/allocator_settings.hpp"

namespace spme {
namespace {

TEST(AllocatorSettings, BlocksOfMegabytesStayInTheHeap) {
#if defined(__GLIBC__)
  settle_allocator_for_long_runs();
  const std::size_t mapped_before = mallinfo2().hblks;
  void* block = std::malloc(std::size_t{16} << 20);
  ASSERT_NE(block, nullptr);
  const std::size_t mapped_with_it = mallinfo2().hblks;
  std::free(block);
  EXPECT_EQ(mapped_with_it, mapped_before);
#else
  GTEST_SKIP() << "not glibc: no allocator settings";
#endif
}

}  // namespace
}  // namespace spme

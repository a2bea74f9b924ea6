// Bytes that wait for their turn: a scratch file hands on any range of
// what it holds, in memory or on disk, and the queue of an output gives
// every byte in the order it was given, however writes and waiting files
// interleave, while what waits shrinks with every write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "support/byte_queue.hpp"
#include "support/spill_file.hpp"
#include "support/test_support.hpp"

namespace spme::testing {
namespace {

// A text in which every position can be told from its neighbours.
std::string pattern(std::size_t size, unsigned seed) {
  std::string text(size, ' ');
  std::mt19937 random(seed);
  for (char& c : text) c = static_cast<char>('!' + random() % 90);
  return text;
}

TEST(SpillFile, HandsOnAnyRangeOfWhatItHolds) {
  // 1.5 MiB in memory (two pieces of its own), the rest in the file.
  ScratchDir dir;
  SpillBudget budget(std::uint64_t{3} << 19);
  SpillFile file(dir.path(), "out.csv", budget);
  const std::string all = pattern(std::size_t{3} << 20, 1);
  for (std::size_t at = 0; at < all.size(); at += 100000) file.write(std::string_view(all).substr(at, 100000));
  ASSERT_EQ(file.size(), all.size());
  const std::uint64_t mib = std::uint64_t{1} << 20;
  struct Case {
    std::uint64_t offset, limit;
  };
  for (const Case& c : {Case{0, UINT64_MAX}, Case{0, 0}, Case{5, 10}, Case{mib - 3, 6}, Case{1400000, 200000},
                        Case{mib + 1, 2 * mib}, Case{2 * mib + 7, UINT64_MAX}, Case{all.size() - 1, 5},
                        Case{all.size(), 5}, Case{all.size() + 10, 5}}) {
    std::string got;
    const std::uint64_t handed = file.copy_to([&](std::string_view bytes) { got.append(bytes); }, c.offset, c.limit);
    const std::string expected = c.offset < all.size() ? all.substr(c.offset, c.limit) : std::string();
    EXPECT_EQ(handed, expected.size()) << c.offset << " " << c.limit;
    EXPECT_TRUE(got == expected) << c.offset << " " << c.limit;
  }
}

// Random writes and waiting files, the queue against the plain order.
void check_order(std::uint64_t budget_bytes, unsigned seed) {
  ScratchDir dir;
  SpillBudget budget(budget_bytes);
  std::string out;
  ByteQueue queue([&](std::string_view bytes) { out.append(bytes); }, dir.path(), "out.csv", budget);
  std::string expected;
  std::mt19937 random(seed);
  for (int step = 0; step < 400; ++step) {
    const std::string text = pattern(random() % 3 == 0 ? random() % 200000 : random() % 3000, seed + step);
    if (random() % 8 == 0) {
      // A waiting file whose first bytes are passed over (JSON's ",\n"
      // before the first element of an operator).
      const std::size_t from = std::min<std::size_t>(random() % 3, text.size());
      SpillFile waiting(dir.path(), "out.csv", budget);
      waiting.write(text);
      queue.append(std::move(waiting), from);
      expected += text.substr(from);
    } else {
      const std::uint64_t before = queue.waiting();
      const bool room = budget.left() >= text.size();
      queue.write(text);
      // Behind what waited, the write waits too, in memory, and takes twice
      // its size and a step of the queue on with it; without room in
      // memory, it follows everything that waited, copied on first.
      const std::uint64_t size = text.size();
      if (room)
        EXPECT_EQ(queue.waiting(), before > size + ByteQueue::step ? before - size - ByteQueue::step : 0u);
      else
        EXPECT_EQ(queue.waiting(), 0u);
      expected += text;
    }
    ASSERT_EQ(out, expected.substr(0, out.size())) << "step " << step;
  }
  const std::uint64_t total = queue.waiting();
  std::uint64_t reported = 0;
  queue.copy_all([&](std::uint64_t copied, std::uint64_t of) {
    EXPECT_EQ(of, total);
    reported = copied;
  });
  EXPECT_EQ(reported, total);
  EXPECT_EQ(queue.waiting(), 0u);
  EXPECT_TRUE(out == expected);
}

TEST(ByteQueue, SpreadsWhatWaitsOverTheWritesToCome) {
  // 1 MB waits, to be copied on over 64 writes of 100 bytes: an even share
  // with each, in pieces of a step or more (but the last), and nothing left
  // after the last write.
  // (Without the spread, a step with each write copies it all in the first
  // sixteen.)
  ScratchDir dir;
  SpillBudget budget(std::uint64_t{64} << 20);
  std::string out;
  ByteQueue queue([&](std::string_view bytes) { out.append(bytes); }, dir.path(), "out.csv", budget);
  queue.write("head\n");
  const std::string waited = pattern(1000000, 3);
  SpillFile waiting(dir.path(), "out.csv", budget);
  waiting.write(waited);
  queue.append(std::move(waiting));
  queue.spread_over(64);
  std::string expected = "head\n" + waited;
  std::uint64_t before = queue.waiting();
  for (int k = 0; k < 64; ++k) {
    const std::string text = pattern(100, 100 + static_cast<unsigned>(k));
    queue.write(text);
    expected += text;
    const std::uint64_t now = queue.waiting();
    if (now < before + text.size() && now > 0) EXPECT_GE(before + text.size() - now, ByteQueue::step) << "write " << k;
    if (k == 31) EXPECT_NEAR(static_cast<double>(now), 500000.0, 80000.0);
    before = now;
  }
  EXPECT_EQ(queue.waiting(), 0u);
  EXPECT_TRUE(out == expected);
}

TEST(ByteQueue, GivesEveryByteInOrder) {
  check_order(std::uint64_t{64} << 20, 7);  // all in memory
  check_order(50000, 8);                    // most waiting files on disk, and writes that cannot queue
}

}  // namespace
}  // namespace spme::testing

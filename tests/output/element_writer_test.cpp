// What the writers do with the operators that waited in scratch files
// when they are copied into their place: they say how far a copy that
// holds up the end is (the progress line's last part), and the copied
// bytes are all the waiting operators' and nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/matrix_market.hpp"
#include "output/text_outputs.hpp"
#include "sample_run.hpp"

namespace spme::testing {
namespace {

struct Copies {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;  // (copied, total)
  void hook(ElementWriter& writer) {
    writer.on_copy = [this](std::uint64_t copied, std::uint64_t total) { calls.emplace_back(copied, total); };
  }
  // The totals of the sets, each told with its last call.
  std::vector<std::uint64_t> finished() const {
    std::vector<std::uint64_t> totals;
    for (const auto& [copied, total] : calls) {
      EXPECT_LE(copied, total);
      if (copied == total) totals.push_back(total);
    }
    return totals;
  }
};

TEST(ElementWriter, TheCopyOfTheWaitingOperatorsIsReported) {
  const ComputedRun run = sample_run();
  {
    // CSV: the first operator of a set goes straight on; the others wait,
    // and are copied on by the writes that follow them (set 1's R lines by
    // set 3's first) or, what still waits at the end, by finish, which
    // reports it (set 3's SX line).
    std::string csv;
    CsvWriter writer(run, {[&](std::string_view bytes) { csv += bytes; }, fs::temp_directory_path(), "out.csv"});
    Copies copies;
    copies.hook(writer);
    write_stored_run(run, writer);
    EXPECT_EQ(copies.finished(), (std::vector<std::uint64_t>{std::string("3,SX,2,2,-0.16666666666666666\n").size()}));
    EXPECT_NE(csv.find("1,R,4,4,5e-324\n3,JX,1,1,0.5\n"), std::string::npos) << csv;
  }
  {
    // JSON: the operators after the first of a set wait, and are copied
    // on as CSV's are, here all by the closing texts written behind them:
    // nothing is left for finish to copy and report.
    std::string json;
    JsonWriter writer(run, {[&](std::string_view bytes) { json += bytes; }, fs::temp_directory_path(), "out.json"});
    Copies copies;
    copies.hook(writer);
    write_stored_run(run, writer);
    EXPECT_TRUE(copies.calls.empty());
    EXPECT_TRUE(json.ends_with("  ]\n}\n")) << json;
  }
  {
    ScratchDir dir;
    MatrixMarketWriter writer(run, dir / "out", Existing::refuse);
    Copies copies;
    copies.hook(writer);
    write_stored_run(run, writer);
    EXPECT_EQ(copies.finished().size(), 2u);
    EXPECT_FALSE(copies.calls.empty());
  }
}

// Feeds each set of `run` in passes of `per_pass` operators each (the last
// pass takes what is left), as compute does for a writer that wants its
// operators group by group.
void write_in_passes(const ComputedRun& run, ElementWriter& writer, std::size_t per_pass) {
  for (const ComputedSet& set : run.sets) {
    writer.begin_set(set);
    for (std::size_t first = 0; first < set.operators.size(); first += per_pass) {
      const std::size_t last = std::min(set.operators.size(), first + per_pass);
      std::vector<ComputedOperator> outputs;
      for (std::size_t k = first; k < last; ++k)
        outputs.push_back({set.operators[k].label, set.operators[k].threshold, {}, set.operators[k].mu});
      writer.start(outputs, BlockSlots{2, 2});
      // Two blocks, the second from slot 1 on thread 1.
      for (int half = 0; half < 2; ++half) {
        BlockElements block(outputs.size());
        for (std::size_t k = first; k < last; ++k) {
          const std::vector<Entry>& all = set.operators[k].elements;
          const std::size_t middle = all.size() / 2;
          block[k - first].assign(half == 0 ? all.begin() : all.begin() + static_cast<std::ptrdiff_t>(middle),
                                  half == 0 ? all.begin() + static_cast<std::ptrdiff_t>(middle) : all.end());
        }
        writer.prepare(half, half, block);
        writer.emit(half, block);
      }
    }
    writer.end_set();
  }
  writer.finish();
}

TEST(ElementWriter, PassesOfAnySizeWriteTheBytesOfOnePass) {
  // Set 1 holds an empty operator between two others; set 3 two operators.
  ComputedRun run = sample_run();
  ComputedSet empty;
  empty.set = 2;
  empty.source = "no operators";
  empty.orbits = {{1, 0, 1, 1}};
  run.sets.insert(run.sets.begin() + 1, empty);
  for (const bool json : {false, true}) {
    const auto written = [&](std::size_t per_pass) {
      std::string text;
      const TextTarget target{[&](std::string_view bytes) { text += bytes; }, fs::temp_directory_path(), "out"};
      if (json) {
        JsonWriter writer(run, target);
        per_pass == 0 ? write_stored_run(run, writer) : write_in_passes(run, writer, per_pass);
      } else {
        CsvWriter writer(run, target);
        per_pass == 0 ? write_stored_run(run, writer) : write_in_passes(run, writer, per_pass);
      }
      return text;
    };
    const std::string whole = written(0);
    for (const std::size_t per_pass : {1u, 2u, 3u})
      EXPECT_EQ(written(per_pass), whole) << (json ? "JSON" : "CSV") << " in passes of " << per_pass;
  }
}

}  // namespace
}  // namespace spme::testing

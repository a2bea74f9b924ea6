#pragma once
// Shared by the benchmark programs: the maximal deck pair, generated at build
// time by make_max_deck.py into SPME_MAX_DECK, and fresh threads.

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace spme_bench {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct MaxDeck {
  std::string tamu = read_text(SPME_MAX_DECK "/tamu.dat");
  std::string tamur = read_text(SPME_MAX_DECK "/tamur.dat");
};

// Loaded once per program.
inline const MaxDeck& max_deck() {
  static const MaxDeck deck;
  return deck;
}

// Runs `work` in a new thread and waits for it. The routines remember the
// values they computed per thread: in a new thread, as in a new process,
// every value is computed again, so each iteration of a whole-pass benchmark
// costs what a run costs.
template <class Work>
void in_fresh_thread(Work work) {
  std::thread thread(work);
  thread.join();
}

}  // namespace spme_bench

#pragma once
// The maximal deck pair of the benchmarks, generated at build time by
// make_max_deck.py into SPME_MAX_DECK.

#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace spme_bench

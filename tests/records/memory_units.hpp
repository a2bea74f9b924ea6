#pragma once
// A fixture with memory-backed units: a deck on unit 1, a listing sink on
// units 2 and 3. Every unit of the shared table is closed after each test.

#include <gtest/gtest.h>

#include <string>

#include "records/units.hpp"

namespace spme::records_test {

class MemoryUnits : public ::testing::Test {
 protected:
  void TearDown() override { units().close_all(); }

  // Opens `text` as the deck "tamu.dat" on unit 1.
  void deck(std::string text) {
    deck_ = std::move(text);
    units().open_input(1, InputUnit::from_memory("tamu.dat", deck_));
  }
  // Opens a fresh sink on `unit` and returns it.
  std::string& sink(int unit = 2) {
    std::string& target = sinks_[unit - 1];
    target.clear();
    units().open_output(unit, OutputUnit::to_memory(unit == 3 ? "povel2.dat" : "povel1.dat", target));
    return target;
  }

 private:
  std::string deck_;
  std::string sinks_[3];
};

}  // namespace spme::records_test

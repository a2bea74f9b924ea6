// spme: single-particle matrix elements in a spherical harmonic-oscillator
// basis. Reads "tamu.dat" and "tamur.dat" of the current directory and
// writes "povel1.dat" and "povel2.dat" there.

#include <iostream>

#include "driver/run.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  return spme::run(std::cerr);
}

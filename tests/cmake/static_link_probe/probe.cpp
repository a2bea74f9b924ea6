// Starts, writes a line through the C++ runtime and ends: what a static link
// with a sanitizer runtime cannot do (it crashes before main).
#include <iostream>

int main() {
  std::cout << "probe started\n";
  return 0;
}

// The floor of a whole run on the maximal deck: a program that opens and
// reads the two decks and writes the listing bytes of that deck, embedded at
// build time, to povel1.dat and povel2.dat, without computing anything.
// compare_wall.sh times spme against it.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

// The listings spme wrote from the maximal deck when this program was built.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl spme_povel1_begin, spme_povel1_end, spme_povel2_begin, spme_povel2_end\n"
    ".hidden spme_povel1_begin, spme_povel1_end, spme_povel2_begin, spme_povel2_end\n"
    "spme_povel1_begin:\n"
    ".incbin \"" SPME_POVEL1
    "\"\n"
    "spme_povel1_end:\n"
    "spme_povel2_begin:\n"
    ".incbin \"" SPME_POVEL2
    "\"\n"
    "spme_povel2_end:\n"
    ".previous\n");
extern "C" const char spme_povel1_begin[], spme_povel1_end[], spme_povel2_begin[], spme_povel2_end[];

namespace {

bool read_deck(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 16];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
  }
  ::close(fd);
  return got == 0;
}

bool write_listing(const char* name, const char* begin, const char* end) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  while (begin < end) {
    const ssize_t put = ::write(fd, begin, static_cast<std::size_t>(end - begin));
    if (put <= 0) break;
    begin += put;
  }
  return ::close(fd) == 0 && begin == end;
}

}  // namespace

int main() {
  const bool done = read_deck("tamu.dat") && write_listing("povel1.dat", spme_povel1_begin, spme_povel1_end) &&
                    read_deck("tamur.dat") && write_listing("povel2.dat", spme_povel2_begin, spme_povel2_end);
  if (!done) std::perror("copy_writer");
  return done ? 0 : 1;
}

/*
 * Draws one progress line on stderr and redraws it in place. due() decides each draw from the time
 * since the start and since the last draw. update() records the rows done and prints the rate and
 * time left. copying() reports the copy phase with the last recorded row count. The destructor
 * erases the line only if it was ever drawn.
 */
#include "commands/progress_line.hpp"

#include <unistd.h>

#include "support/temporaries.hpp"

namespace spme {

namespace {
constexpr auto first_after = std::chrono::seconds(1);
constexpr auto redraw_after = std::chrono::milliseconds(200);
}  // namespace

ProgressLine::ProgressLine(long total, bool enabled)
    : total_(total), enabled_(enabled), start_(Clock::now()), last_(start_) {}

ProgressLine::~ProgressLine() {
  // Leave the terminal as it was: the line is erased once the work is done.
  if (shown_) {
    // "\r" returns to the first column and "\033[K" erases to the end of the line.
    std::fprintf(stderr, "\r\033[K");
    terminal_line_drawn(false);
  }
}

bool ProgressLine::stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ProgressLine::due() {
  if (!enabled_) return false;
  const Clock::time_point now = Clock::now();
  // Nothing is drawn before one second has passed. After that, redraws come at most every 200 ms.
  if (now - start_ < first_after || (shown_ && now - last_ < redraw_after)) return false;
  last_ = now;
  // terminal_line_drawn is told once, on the first draw, and told again in the destructor.
  if (!shown_) terminal_line_drawn(true);
  shown_ = true;
  return true;
}

void ProgressLine::update(long done) {
  // done_ is stored even when nothing is drawn, so copying() shows the latest count.
  done_ = done;
  if (!due()) return;
  const Clock::time_point now = last_;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // seconds is at least one here, because of first_after, so the division is well defined.
  const double rate = static_cast<double>(done) / seconds;
  // With 500 of 1500 rows done in 2 s, the rate is 250 rows/s and 1000 / 250 = 4 s are left.
  const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
  std::fprintf(stderr, "\rspme: compute: %ld of %ld rows, %.0f rows/s, %.0f s left\033[K", done, total_, rate, left);
  std::fflush(stderr);
}

void ProgressLine::copying(std::uint64_t copied, std::uint64_t total) {
  if (!due()) return;
  constexpr double mib = 1024.0 * 1024.0;
  std::fprintf(stderr, "\rspme: compute: %ld of %ld rows; writing the operators that waited, %.0f of %.0f MiB\033[K",
               done_, total_, static_cast<double>(copied) / mib, static_cast<double>(total) / mib);
  std::fflush(stderr);
}

}  // namespace spme

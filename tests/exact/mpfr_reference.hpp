#pragma once
// What the exact-value tests take from MPFR (Debian libmpfr-dev), an
// arithmetic this project did not write: the correctly rounded double of a
// decimal or of a high-precision value. Without MPFR these tests skip, or
// fail when SPME_REQUIRE_ALL=1.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef SPME_HAVE_MPFR
#include <mpfr.h>
#endif

namespace spme::exact::test {

inline bool all_required() {
  const char* value = std::getenv("SPME_REQUIRE_ALL");
  return value != nullptr && std::string_view(value) == "1";
}

#define SPME_REQUIRE_MPFR()                                                    \
  do {                                                                         \
    if (!::spme::exact::test::have_mpfr) {                                     \
      if (::spme::exact::test::all_required()) FAIL() << "MPFR was not found"; \
      GTEST_SKIP() << "MPFR (libmpfr-dev) was not found at configure time";    \
    }                                                                          \
  } while (false)

#ifdef SPME_HAVE_MPFR
inline constexpr bool have_mpfr = true;

// A number of MPFR at `bits` bits, released with the object.
class Big {
 public:
  explicit Big(long bits) { mpfr_init2(x_, bits); }
  ~Big() { mpfr_clear(x_); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_ptr get() { return x_; }
  mpfr_srcptr get() const { return x_; }

 private:
  mpfr_t x_;
};

// The decimal `text` correctly rounded to double (ties to even): MPFR rounds
// the decimal once, to 53 bits.
inline double decimal_to_double(const std::string& text) {
  Big x(53);
  if (mpfr_set_str(x.get(), text.c_str(), 10, MPFR_RNDN) != 0) {
    ADD_FAILURE() << "not a decimal: " << text;
  }
  return mpfr_get_d(x.get(), MPFR_RNDN);  // exact: 53 bits, normal range
}
#else
inline constexpr bool have_mpfr = false;
inline double decimal_to_double(const std::string&) { return 0.0; }
#endif

inline std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace spme::exact::test

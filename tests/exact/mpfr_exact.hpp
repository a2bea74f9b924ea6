#pragma once
// Exact numbers evaluated by MPFR, an arithmetic this project did not
// write: the value at a given precision and its correctly rounded double.

#include "exact/exact_number.hpp"
#include "mpfr_reference.hpp"

namespace spme::exact::test {

#ifdef SPME_HAVE_MPFR
// The bits at which a reference value is carried before it is compared or
// rounded.
inline constexpr long reference_bits = 4000;

// out = x, at the precision of `out` (every step rounded to nearest).
inline void set_exact(Big& out, const ExactNumber& x) {
  const long bits = static_cast<long>(mpfr_get_prec(out.get()));
  Big term(bits);
  mpfr_set_zero(out.get(), 1);
  for (const SurdTerm& t : x.sum.terms()) {
    mpfr_set_z(term.get(), t.radicand.get_mpz_t(), MPFR_RNDN);
    mpfr_sqrt(term.get(), term.get(), MPFR_RNDN);
    mpfr_mul_q(term.get(), term.get(), t.coefficient.get_mpq_t(), MPFR_RNDN);
    mpfr_add(out.get(), out.get(), term.get(), MPFR_RNDN);
  }
  for (int k = 0; k < x.root_pi_divisions; ++k) {
    Big root_pi(bits);
    mpfr_const_pi(root_pi.get(), MPFR_RNDN);
    mpfr_rec_sqrt(root_pi.get(), root_pi.get(), MPFR_RNDN);
    mpfr_mul(out.get(), out.get(), root_pi.get(), MPFR_RNDN);
  }
}

// x to 53 bits by MPFR, from x carried at 4000 bits.
inline double mpfr_nearest(const ExactNumber& x) {
  Big value(reference_bits);
  set_exact(value, x);
  Big rounded(53);
  mpfr_set(rounded.get(), value.get(), MPFR_RNDN);
  return mpfr_get_d(rounded.get(), MPFR_RNDN);
}
#endif

}  // namespace spme::exact::test

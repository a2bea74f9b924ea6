#pragma once
// The exact elements of the eleven operators between two physical orbits,
// each correctly rounded to the nearest double (ties to even), an exact zero
// as +0.0: the same states, signs, combinations of components and phase
// flag as the element blocks of the batch run, with exact Clebsch-Gordan
// coefficients and Gamma values, the true pi, and no quadrupole or r^2
// element between orbits of opposite parity.
//
// One object per thread: it remembers exact factors by their quantum numbers
// (coefficients by their doubled arguments, radial integrals by n and l,
// the angular parts of a pair by jh and mh, the elements of a shell by l,
// jh and mh) and counts its rounding decisions. The objects of one pair
// loop may share the radial integrals they work out (SharedFactors, behind
// a lock) and the angular parts and shell elements of a set (prepare, in
// places without a lock); nothing else is shared.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "exact/coupling_square.hpp"
#include "exact/exact_number.hpp"
#include "exact/physical_orbit.hpp"
#include "exact/rounding_counts.hpp"
#include "exact/surd.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "support/recent_pointers.hpp"

namespace spme::exact {

// How rounding is decided: the fast path first (the program), or only the
// slow path (tests that check the slow path on every element).
enum class RoundingPaths { fast_then_slow, slow_only };

// Aligned to a cache line: the objects of the threads lie side by side, and
// each counts its elements with every one it rounds.
class alignas(64) ExactElements {
 public:
  // Radial integrals that several objects share (the objects of the
  // threads of one pair loop): an object works out an integral that none has
  // yet and hands it to the others, so threads split the work instead of
  // each doing all.
  class SharedFactors;
  static std::shared_ptr<SharedFactors> shared_factors();

  // Places for the angular parts of the quadrupole elements and the rounded
  // shell elements that the pairs of `orbits` (physical) may need, shared
  // by `objects` (those of one walk's threads): each factor is worked out
  // once, by the first thread that needs it, and read by the others without
  // a lock or a hash. Kept, with what they hold, while the next call is for
  // the same states.
  static void prepare(std::span<ExactElements> objects, std::span<const Orbit> orbits, bool quadrupole,
                      bool angular_spin);

  explicit ExactElements(RoundingPaths paths = RoundingPaths::fast_then_slow,
                         std::shared_ptr<SharedFactors> shared = nullptr);
  // Not copied: its memory of recent factors points into its own tables
  // (which a move takes along).
  ExactElements(const ExactElements&) = delete;
  ExactElements& operator=(const ExactElements&) = delete;
  ExactElements(ExactElements&&) noexcept = default;
  ExactElements& operator=(ExactElements&&) noexcept = default;

  // Each throws NotPhysicalError for an orbit that is not a physical state.
  // The pair is (row, column) as in the listings.
  QuadrupoleElements quadrupole(const Orbit& row, const Orbit& column, bool radial_phase);
  AngularSpinElements angular_spin(const Orbit& row, const Orbit& column, bool sx_only);
  double r_squared(const Orbit& row, const Orbit& column, bool radial_phase);

  // The same for orbits prepared for the element blocks.
  QuadrupoleElements quadrupole(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase);
  AngularSpinElements angular_spin(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only);
  double r_squared(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase);

  // The exact value itself (not counted, not remembered beyond its factors).
  ExactNumber exact(BatchOperator op, const Orbit& row, const Orbit& column, bool radial_phase);

  const RoundingCounts& counts() const { return counts_; }

 private:
  // The r^2 radial integral of a pair of shells (its exact value is worked
  // out again, by exact_radial, on the rare slow path).
  struct Radial {
    bool zero = true;
    DoubleDouble over_root_pi;  // value / sqrt(pi) within 2^-100: the quadrupole elements' factor
    double rounded = 0.0;
  };
  // y0, y1, y2 (first combination, with the column sign -(-1)^mh) and y3,
  // y4 (second combination, without (-1)^l of the column), with the
  // geometric factor but without its 1/sqrt(pi), which the radial factor
  // carries.
  // Only the approximations are kept (the exact values are worked out
  // again on the rare slow path).
  struct Angular {
    DoubleDouble approximation[5];
    bool zero[5] = {true, true, true, true, true};
  };
  struct AngularValues {
    ExactNumber value[5];
  };
  struct ShellValues {
    ExactNumber value[5];  // jx jy sx sy sz
  };
  struct Shell {
    AngularSpinElements rounded;
  };
  struct CoefficientKey {
    int two[6];
    bool operator==(const CoefficientKey&) const = default;
  };
  struct CoefficientHash {
    std::size_t operator()(const CoefficientKey& k) const;
  };

  const Surd& coefficient(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m);
  const Radial& radial(const Orbit& row, const Orbit& column);
  Radial make_radial(const Orbit& row, const Orbit& column);
  static ExactNumber exact_radial(const Orbit& row, const Orbit& column);
  const Angular& angular(const Orbit& row, const Orbit& column);
  // The angular part worked out afresh (no table asked).
  Angular make_angular(const Orbit& row, const Orbit& column);
  AngularValues angular_values(const Orbit& row, const Orbit& column);
  // The angular parts from coupling squares in machine integers (within
  // 2^-101 of the exact parts, as the slow angular_values would give them
  // to 2^-100); nothing when a square does not fit.
  std::optional<Angular> fast_angular(const Orbit& row, const Orbit& column);
  // A coupling square remembered: those of the spin and the reduced
  // quadrupole coupling, which many pairs share.
  const std::optional<SquaredCoupling>& coefficient_square(int two_j1, int two_m1, int two_j2, int two_m2, int two_j,
                                                           int two_m);
  const Surd& reduced(int jh_row, int jh_column);
  const Shell& shell(const Orbit& row, const Orbit& column);
  ShellValues shell_values(const Orbit& row, const Orbit& column);
  // The elements of a shell, rounded from signed squares in machine
  // integers where these fit and decide; from the exact values otherwise.
  Shell rounded_shell(const Orbit& row, const Orbit& column);
  // The nearest double to sign sqrt(n / d) when the double-double root
  // decides it.
  std::optional<double> round_if_certain(const std::optional<SquaredCoupling>& x);
  double round(const ExactNumber& x);
  static ExactNumber quadrupole_value(const Orbit& row, const Orbit& column, const AngularValues& a, int k);
  double round_product(const Radial& r, const Angular& a, const Orbit& row, const Orbit& column, int k);

  std::unordered_map<CoefficientKey, Surd, CoefficientHash> coefficients_;
  std::unordered_map<CoefficientKey, std::optional<SquaredCoupling>, CoefficientHash> coefficient_squares_;
  std::unordered_map<std::uint64_t, Radial> radials_;
  std::unordered_map<std::uint64_t, Angular> angulars_;
  std::unordered_map<std::uint64_t, Surd> reduced_;
  std::unordered_map<std::uint64_t, Shell> shells_;
  std::unordered_map<std::uint64_t, const Radial*> radials_seen_;
  // The factors the latest rows used, in front of the tables above.
  RecentPointers<Radial> radials_recent_;
  RoundingCounts counts_;
  std::shared_ptr<SharedFactors> shared_;
  struct Prepared;
  std::shared_ptr<Prepared> prepared_;
  bool fast_path_ = true;
};

}  // namespace spme::exact

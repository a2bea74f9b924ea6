#pragma once

namespace spme {

// Radial matrix element <n1 l1 | r^lam | n2 l2> between harmonic-oscillator
// states (oscillator length 1, n counted from 0), without the phase
// (-1)^(n1 + n2) that callers apply themselves.
double radelm(int lam, int n1, int l1, int n2, int l2);

}  // namespace spme

// Frozen copy of the straightforward real split and merge: one sweep over
// the index pairs (j, n - j) with the rotation recurrence stepped after each
// pair. The yardstick of the bit-for-bit tests; keep every operation, operand
// and grouping as it is (the recurrence is grouped differently from the one
// of the complex FFT on purpose). Contract as kernels/real_split_merge.h.
#include "tests/reference/reference_kernels.h"
#include "numeric/constants.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace reference {

void real_split_merge(double *re, double *im, int n, int direction) {
  // No length, or no stride to walk with (and |INT_MIN| has no int): leave
  // the arrays alone rather than loop forever or write outside them.
  if (n < 1 || direction == 0 || direction == INT_MIN) return;

  const int stride = direction < 0 ? -direction : direction;
  const int N = n * stride;
  const double dn = static_cast<double>(n);
  const double theta = kPi / (dn + dn);
  const double g = std::sin(theta);
  const double v = g * g + g * g;
  double w = std::sin(theta + theta);

  double c, s;
  if (direction > 0) {
    c = 1.0;
    s = 0.0;
    // Index n is index 0 again (the transform is periodic in n).
    re[N] = re[0];
    im[N] = im[0];
  } else {
    c = -1.0;
    s = 0.0;
    w = -w;  // the merge turns backwards
  }

  for (int j = 0; j < (N + 2) / 2; j += stride) {
    const int k = N - j;
    const double a = re[j];
    const double b = im[j];
    const double a2 = re[k];
    const double b2 = im[k];
    const double P = s * (a - a2) + c * (b + b2);
    const double Q = s * (b + b2) - c * (a - a2);
    // Mirror first, then j: at j = k (the middle index, N even) the stores to
    // j win, leaving re = 2a + P and im = Q. At j = 0 forward, a = a2 and
    // b = b2 make Q and b - b2 zero: DC and the top frequency come out real.
    im[k] = Q - (b - b2);
    im[j] = (b - b2) + Q;
    re[k] = (a + a2) - P;
    re[j] = (a + a2) + P;

    const double cp = (c - w * s) - v * c;
    const double sp = (w * c - v * s) + s;
    const double r = 0.5 / (cp * cp + sp * sp) + 0.5;
    c = cp * r;
    s = sp * r;
  }
}

}  // namespace reference

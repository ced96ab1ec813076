// Frozen copy of the straightforward direct evaluators: one frequency (or
// one pair of samples) at a time, the rotation recurrence stepped term by
// term. The yardstick of the bit-for-bit tests; keep every operation, operand
// and grouping as it is. Contract as transform/direct_eval.h.
//
// Rotation constants: s = sin(theta/2), alpha = (-2 s) s = cos(theta) - 1,
// beta = sin(theta); no cosine is evaluated.
#include "tests/reference/reference_kernels.h"

#include <cmath>

namespace reference {
namespace {

struct rotation_constants {
  double alpha;  // cos(theta) - 1, as -2 sin^2(theta/2)
  double beta;   // sin(theta)
};

rotation_constants rotation_for(double theta) {
  const double s = std::sin(0.5 * theta);
  rotation_constants rc;
  rc.alpha = (-2.0 * s) * s;
  rc.beta = std::sin(theta);
  return rc;
}

}  // namespace

void dft_single_frequency(const double *x, int n, double theta, double *out_re,
                          double *out_im) {
  // An empty sequence sums to zero (no caller passes one).
  if (n < 1) {
    *out_re = 0.0;
    *out_im = 0.0;
    return;
  }
  const rotation_constants rc = rotation_for(theta);
  const double alpha = rc.alpha;
  const double beta = rc.beta;

  // Horner backwards: rotate the running value by theta, add the next earlier
  // sample. After x[0], a + ib = sum_j x[j] exp(i j theta).
  double a = x[n - 1];
  double b = 0.0;
  for (int i = 2; i <= n; ++i) {
    const double a_next = ((a + alpha * a) - beta * b) + x[n - i];
    const double b_next = b + (alpha * b + beta * a);
    a = a_next;
    b = b_next;
  }
  *out_re = a;
  *out_im = b;
}

void idft_single_sample(const double *re, const double *im, int m, double theta,
                        double *out_c, double *out_s) {
  // No coefficients: both sums are empty (no caller passes m < 1).
  if (m < 1) {
    *out_c = 0.0;
    *out_s = 0.0;
    return;
  }
  // The output locations hold the running sums from here on, whatever they
  // held before; im[0] is not read (frequency 0 has no sine term).
  *out_c = re[0];
  *out_s = 0.0;

  const rotation_constants rc = rotation_for(theta);
  const double alpha = rc.alpha;
  const double beta = rc.beta;
  double c = 1.0 + alpha;  // cos(k theta), sin(k theta) for k = 1
  double sn = beta;

  for (int k = 1; k < m; ++k) {
    *out_c = *out_c + re[k] * c;
    *out_s = *out_s + im[k] * sn;
    const double c_next = (c + alpha * c) - beta * sn;
    const double sn_next = (sn + beta * c) + alpha * sn;
    c = c_next;
    sn = sn_next;
  }
  // Frequencies k and n - k contribute alike: double both sums.
  *out_c = *out_c + *out_c;
  *out_s = *out_s + *out_s;
}

}  // namespace reference

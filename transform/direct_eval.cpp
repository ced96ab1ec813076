// Direct evaluation of single values of a real DFT by a rotation recurrence.
// Contract in direct_eval.h.
//
// Both evaluators turn by theta with the constants
//   s = sin(theta/2), alpha = (-2 s) s = cos(theta) - 1, beta = sin(theta),
// so one step p + iq -> (p + iq)(1 + alpha + i beta) is p plus a small
// correction alpha p - beta q, and q plus alpha q + beta p. Starting from
// sin(theta/2) rather than cos(theta) keeps the correction accurate for small
// theta; no cosine is evaluated. The two evaluators add the terms in
// different orders; each keeps its own.
#include "transform/direct_eval.h"

#include <cmath>
#include <cstring>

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

// Eight angles side by side: lane j of every vector below follows angle j
// through exactly the operations of the single forms (IEEE add and mul
// round the same in a lane as in a scalar register; no FMA), so their
// serial recurrences overlap instead of running one after another.
constexpr int kSide = 8;
// The vectors never cross a call (the helper below is inlined), so the
// calling convention for them does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double side8 __attribute__((vector_size(kSide * sizeof(double))));

[[gnu::always_inline]] inline side8 broadcast(double v) {
  side8 r;
  for (int j = 0; j < kSide; ++j) r[j] = v;
  return r;
}

// The constants of the angles (first + j) * step, j < kSide, lane j each.
void rotations_for(int first, double step, side8 *alpha, side8 *beta) {
  for (int j = 0; j < kSide; ++j) {
    const rotation_constants rc = rotation_for(static_cast<double>(first + j) * step);
    (*alpha)[j] = rc.alpha;
    (*beta)[j] = rc.beta;
  }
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

void dft_frequencies(const double *x, int n, double step, int count, double *out_re,
                     double *out_im) {
  int k = 0;
  if (n >= 1) {
    for (; k + kSide <= count; k += kSide) {
      side8 alpha, beta;
      rotations_for(k, step, &alpha, &beta);
      side8 a = broadcast(x[n - 1]);
      side8 b = broadcast(0.0);
      for (int i = 2; i <= n; ++i) {
        const side8 a_next = ((a + alpha * a) - beta * b) + broadcast(x[n - i]);
        const side8 b_next = b + (alpha * b + beta * a);
        a = a_next;
        b = b_next;
      }
      std::memcpy(out_re + k, &a, sizeof a);
      std::memcpy(out_im + k, &b, sizeof b);
    }
  }
  for (; k < count; ++k)
    dft_single_frequency(x, n, static_cast<double>(k) * step, &out_re[k], &out_im[k]);
}

void idft_samples(const double *re, const double *im, int m, double step, int count,
                  double *y, int len) {
  int t = 1;
  if (m >= 1) {
    for (; t + kSide <= count; t += kSide) {
      side8 alpha, beta;
      rotations_for(t, step, &alpha, &beta);
      // The running sums stay in registers: a double stored and reloaded
      // is the same double.
      side8 sum_c = broadcast(re[0]);
      side8 sum_s = broadcast(0.0);
      side8 c = broadcast(1.0) + alpha;
      side8 sn = beta;
      for (int k = 1; k < m; ++k) {
        sum_c = sum_c + broadcast(re[k]) * c;
        sum_s = sum_s + broadcast(im[k]) * sn;
        const side8 c_next = (c + alpha * c) - beta * sn;
        const side8 sn_next = (sn + beta * c) + alpha * sn;
        c = c_next;
        sn = sn_next;
      }
      sum_c = sum_c + sum_c;
      sum_s = sum_s + sum_s;
      for (int j = 0; j < kSide; ++j) {
        y[t + j] = sum_c[j];
        y[len - (t + j)] = sum_s[j];
      }
    }
  }
  for (; t < count; ++t)
    idft_single_sample(re, im, m, static_cast<double>(t) * step, &y[t], &y[len - t]);
}

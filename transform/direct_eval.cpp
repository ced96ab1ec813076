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

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/vectors.h"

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

// Several angles side by side: lane j of every vector below follows one
// angle through exactly the operations of the single forms (IEEE add and
// mul round the same in a lane as in a scalar register; no FMA), so their
// serial recurrences overlap instead of running one after another. A block
// is K vectors of W lanes: SSE2 everywhere, AVX2 or AVX-512 where the CPU
// has it, chosen at run time. The last block of a call is filled up with idle
// lanes (alpha = beta = 0, no sine evaluated for them) whose results are
// dropped, so no angle runs alone.

// The batch forms take their angles k * step in increasing k. For an even
// k the half angle 0.5 * (k * step) is (k/2) * step bit for bit (doubling a
// double is exact, so k * step rounds to twice (k/2) * step), whose sine
// an earlier lane already took: it is read back instead of evaluated
// again, a quarter fewer library sines. The reuse is decided on the bits
// of the two arguments, so it never gives another value than rotation_for.
// The memo covers the 50 frequencies of the longest direct transform; past
// it every sine is evaluated.
constexpr int kSineMemo = 64;

struct sine_memo {
  int from;  // the first angle index of the call; sines below it are not held
  double sine[kSineMemo];  // sin(k * step) at k, for from <= k < the next index
};

// The constants of the angles (first + j) * step for j < used into lane j
// of alpha and beta, as rotation_for makes them; lanes from `used` to
// `lanes` idle. Angles come in increasing order over a call's blocks.
void rotations_for(int first, int used, int lanes, double step, sine_memo *memo, double *alpha,
                   double *beta) {
  for (int j = 0; j < used; ++j) {
    const int k = first + j;
    const double theta = static_cast<double>(k) * step;
    const double half_angle = 0.5 * theta;
    const double b = std::sin(theta);
    if (k < kSineMemo) memo->sine[k] = b;
    const int h = k / 2;
    const bool held = k % 2 == 0 && h >= memo->from && h < kSineMemo &&
                      std::bit_cast<uint64_t>(half_angle) ==
                          std::bit_cast<uint64_t>(static_cast<double>(h) * step);
    const double s = held ? memo->sine[h] : std::sin(half_angle);
    alpha[j] = (-2.0 * s) * s;
    beta[j] = b;
  }
  for (int j = used; j < lanes; ++j) {
    alpha[j] = 0.0;
    beta[j] = 0.0;
  }
}

// Horner backwards for the K*W angles of alpha/beta: rotate the running
// value by theta, add the next earlier sample. After x[0], a + ib =
// sum_j x[j] exp(i j theta).
template <class V, int K>
[[gnu::always_inline]] inline void frequency_block(const double *x, int n, const double *alpha,
                                                   const double *beta, double *out_re,
                                                   double *out_im) {
  constexpr int W = kLanes<V>;
  V al[K], be[K], a[K], b[K];
  for (int j = 0; j < K; ++j) {
    al[j] = load<V>(alpha + j * W);
    be[j] = load<V>(beta + j * W);
    a[j] = broadcast<V>(x[n - 1]);
    b[j] = broadcast<V>(0.0);
  }
  for (int i = 2; i <= n; ++i) {
    const V xi = broadcast<V>(x[n - i]);
    for (int j = 0; j < K; ++j) {
      const V a_next = ((a[j] + al[j] * a[j]) - be[j] * b[j]) + xi;
      const V b_next = b[j] + (al[j] * b[j] + be[j] * a[j]);
      a[j] = a_next;
      b[j] = b_next;
    }
  }
  for (int j = 0; j < K; ++j) {
    store(out_re + j * W, a[j]);
    store(out_im + j * W, b[j]);
  }
}

template <class V, int K>
[[gnu::always_inline]] inline void frequencies_with(const double *x, int n, double step,
                                                    int count, double *out_re, double *out_im) {
  constexpr int lanes = K * kLanes<V>;
  double alpha[lanes], beta[lanes], re[lanes], im[lanes];
  sine_memo memo;
  memo.from = 0;
  for (int k = 0; k < count; k += lanes) {
    const int used = count - k < lanes ? count - k : lanes;
    rotations_for(k, used, lanes, step, &memo, alpha, beta);
    frequency_block<V, K>(x, n, alpha, beta, re, im);
    std::memcpy(out_re + k, re, used * sizeof(double));
    std::memcpy(out_im + k, im, used * sizeof(double));
  }
}

// The sums of the samples for the K*W angles of alpha/beta: c + i sn turns
// from exp(i theta) by theta per coefficient; im[0] is not read (frequency 0
// has no sine term), and frequencies k and n - k contribute alike, so both
// sums are doubled at the end. The running sums stay in registers and go to
// out_c/out_s only then.
template <class V, int K>
[[gnu::always_inline]] inline void sample_block(const double *re, const double *im, int m,
                                                const double *alpha, const double *beta,
                                                double *out_c, double *out_s) {
  constexpr int W = kLanes<V>;
  V al[K], be[K], sum_c[K], sum_s[K], c[K], sn[K];
  for (int j = 0; j < K; ++j) {
    al[j] = load<V>(alpha + j * W);
    be[j] = load<V>(beta + j * W);
    sum_c[j] = broadcast<V>(re[0]);
    sum_s[j] = broadcast<V>(0.0);
    c[j] = broadcast<V>(1.0) + al[j];
    sn[j] = be[j];
  }
  for (int k = 1; k < m; ++k) {
    const V rk = broadcast<V>(re[k]);
    const V ik = broadcast<V>(im[k]);
    for (int j = 0; j < K; ++j) {
      sum_c[j] = sum_c[j] + rk * c[j];
      sum_s[j] = sum_s[j] + ik * sn[j];
      const V c_next = (c[j] + al[j] * c[j]) - be[j] * sn[j];
      const V sn_next = (sn[j] + be[j] * c[j]) + al[j] * sn[j];
      c[j] = c_next;
      sn[j] = sn_next;
    }
  }
  for (int j = 0; j < K; ++j) {
    store(out_c + j * W, V(sum_c[j] + sum_c[j]));
    store(out_s + j * W, V(sum_s[j] + sum_s[j]));
  }
}

template <class V, int K>
[[gnu::always_inline]] inline void samples_with(const double *re, const double *im, int m,
                                                double step, int count, double *y, int len) {
  constexpr int lanes = K * kLanes<V>;
  double alpha[lanes], beta[lanes], c[lanes], s[lanes];
  sine_memo memo;
  memo.from = 1;
  for (int t = 1; t < count; t += lanes) {
    const int used = count - t < lanes ? count - t : lanes;
    rotations_for(t, used, lanes, step, &memo, alpha, beta);
    sample_block<V, K>(re, im, m, alpha, beta, c, s);
    for (int j = 0; j < used; ++j) {
      y[t + j] = c[j];
      y[len - (t + j)] = s[j];
    }
  }
}

// Lanes per block: enough independent recurrences to cover the latency of
// one step, few enough to stay in registers: the AVX2 sums are fastest at
// 16 lanes, the samples, with two more running values, at 12
// (docs/benchmarks.md, "Why the kernels are shaped so"). AVX-512's 32
// registers hold a whole short transform's angles at once, and a block
// costs about the latency of its chain whatever its width, so its block is
// sized to the call: the fewest vectors of 1, 2, 4 or 7 that hold its
// angles, 56 lanes at most, which run the 50 angles of 99 points as one
// block (docs/benchmarks.md, the same section).
constexpr int kSse2Vectors = 4;        // 8 lanes
constexpr int kAvx2Vectors = 4;        // 16 lanes
constexpr int kAvx2SampleVectors = 3;  // 12 lanes
constexpr int kAvx512MaxVectors = 7;   // 56 lanes

// The K of the comment above for `angles` angles.
constexpr int avx512_vectors(int angles) {
  constexpr int W = kLanes<vec8>;
  return angles <= W ? 1 : angles <= 2 * W ? 2 : angles <= 4 * W ? 4 : kAvx512MaxVectors;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void frequencies_avx2(const double *x, int n, double step,
                                                      int count, double *out_re,
                                                      double *out_im) {
  frequencies_with<vec4, kAvx2Vectors>(x, n, step, count, out_re, out_im);
}
__attribute__((target("avx2"))) void samples_avx2(const double *re, const double *im, int m,
                                                  double step, int count, double *y, int len) {
  samples_with<vec4, kAvx2SampleVectors>(re, im, m, step, count, y, len);
}
__attribute__((target("avx512f"))) void frequencies_avx512(const double *x, int n, double step,
                                                          int count, double *out_re,
                                                          double *out_im) {
  // Written out, not through a generic lambda, which would be built
  // without this function's target and run the vectors in SSE2.
  switch (avx512_vectors(count)) {
    case 1: frequencies_with<vec8, 1>(x, n, step, count, out_re, out_im); break;
    case 2: frequencies_with<vec8, 2>(x, n, step, count, out_re, out_im); break;
    case 4: frequencies_with<vec8, 4>(x, n, step, count, out_re, out_im); break;
    default: frequencies_with<vec8, kAvx512MaxVectors>(x, n, step, count, out_re, out_im);
  }
}
__attribute__((target("avx512f"))) void samples_avx512(const double *re, const double *im, int m,
                                                      double step, int count, double *y,
                                                      int len) {
  switch (avx512_vectors(count - 1)) {  // angles t = 1 .. count - 1
    case 1: samples_with<vec8, 1>(re, im, m, step, count, y, len); break;
    case 2: samples_with<vec8, 2>(re, im, m, step, count, y, len); break;
    case 4: samples_with<vec8, 4>(re, im, m, step, count, y, len); break;
    default: samples_with<vec8, kAvx512MaxVectors>(re, im, m, step, count, y, len);
  }
}
#else
void frequencies_avx2(const double *x, int n, double step, int count, double *out_re,
                      double *out_im) {
  frequencies_with<vec2, kSse2Vectors>(x, n, step, count, out_re, out_im);
}
void samples_avx2(const double *re, const double *im, int m, double step, int count, double *y,
                  int len) {
  samples_with<vec2, kSse2Vectors>(re, im, m, step, count, y, len);
}
void frequencies_avx512(const double *x, int n, double step, int count, double *out_re,
                        double *out_im) {
  frequencies_with<vec2, kSse2Vectors>(x, n, step, count, out_re, out_im);
}
void samples_avx512(const double *re, const double *im, int m, double step, int count,
                    double *y, int len) {
  samples_with<vec2, kSse2Vectors>(re, im, m, step, count, y, len);
}
#endif

}  // namespace

// The single forms are the recurrences' one-lane case: V = double, K = 1.

void dft_single_frequency(const double *x, int n, double theta, double *out_re,
                          double *out_im) {
  // An empty sequence sums to zero (no caller passes one).
  if (n < 1) {
    *out_re = 0.0;
    *out_im = 0.0;
    return;
  }
  const rotation_constants rc = rotation_for(theta);
  frequency_block<double, 1>(x, n, &rc.alpha, &rc.beta, out_re, out_im);
}

void idft_single_sample(const double *re, const double *im, int m, double theta,
                        double *out_c, double *out_s) {
  // No coefficients: both sums are empty (no caller passes m < 1).
  if (m < 1) {
    *out_c = 0.0;
    *out_s = 0.0;
    return;
  }
  const rotation_constants rc = rotation_for(theta);
  sample_block<double, 1>(re, im, m, &rc.alpha, &rc.beta, out_c, out_s);
}

void dft_frequencies_sse2(const double *x, int n, double step, int count, double *out_re,
                          double *out_im) {
  if (n < 1) {  // the single form's empty sum
    for (int k = 0; k < count; ++k)
      dft_single_frequency(x, n, static_cast<double>(k) * step, &out_re[k], &out_im[k]);
    return;
  }
  frequencies_with<vec2, kSse2Vectors>(x, n, step, count, out_re, out_im);
}

void idft_samples_sse2(const double *re, const double *im, int m, double step, int count,
                       double *y, int len) {
  if (m < 1) {  // the single form's empty sums
    for (int t = 1; t < count; ++t)
      idft_single_sample(re, im, m, static_cast<double>(t) * step, &y[t], &y[len - t]);
    return;
  }
  samples_with<vec2, kSse2Vectors>(re, im, m, step, count, y, len);
}

void dft_frequencies_avx2(const double *x, int n, double step, int count, double *out_re,
                          double *out_im) {
  if (n >= 1 && cpu_has_avx2())
    frequencies_avx2(x, n, step, count, out_re, out_im);
  else
    dft_frequencies_sse2(x, n, step, count, out_re, out_im);
}

void idft_samples_avx2(const double *re, const double *im, int m, double step, int count,
                       double *y, int len) {
  if (m >= 1 && cpu_has_avx2())
    samples_avx2(re, im, m, step, count, y, len);
  else
    idft_samples_sse2(re, im, m, step, count, y, len);
}

void dft_frequencies(const double *x, int n, double step, int count, double *out_re,
                     double *out_im) {
  if (n >= 1 && cpu_has_avx512())
    frequencies_avx512(x, n, step, count, out_re, out_im);
  else
    dft_frequencies_avx2(x, n, step, count, out_re, out_im);
}

void idft_samples(const double *re, const double *im, int m, double step, int count,
                  double *y, int len) {
  if (m >= 1 && cpu_has_avx512())
    samples_avx512(re, im, m, step, count, y, len);
  else
    idft_samples_avx2(re, im, m, step, count, y, len);
}

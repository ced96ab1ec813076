// Chirp-z (Bluestein) transform of any length n. Contract in chirpz_dft.h.
//
// With jk = (j^2 + k^2 - (k-j)^2)/2 the transform becomes: multiply by the
// chirp w[t] = exp(i*pi*t^2/n), convolve circularly (length m) with its
// conjugate, multiply by the chirp again. The convolution is three
// power-of-two FFTs; the filter's transform lands in work_re/work_im.
//
// Glossary: n transform length; m convolution (FFT) length; (c, s) the chirp
// at index i; h the chirp filter, w[i] at i and at m - i.
//
// The chirp angle is (pi*i)*i/n in double, straight from i^2 and not reduced
// modulo 2n: its rounding error grows with i^2/n, so the relative error of
// the result grows about linearly with n (relative RMS about 0.9 n ulps:
// 2e-13 at n = 1000, 8e-13 at n = 4097). This is the arithmetic the results
// are pinned to; keep it.
#include "kernels/chirpz_dft.h"

#include <cmath>
#include <cstdint>

#include "kernels/fft_pow2.h"
#include "numeric/constants.h"

namespace {

constexpr int kOk = 0;
constexpr int kTooShort = 1;       // m < 2, as fft_pow2 reports it
constexpr int kUnusableLength = -1;  // as fft_pow2 reports a non-power of two

// Chirp angle of index i: pi*i^2/n, evaluated as (pi*i)*i/n.
inline double chirp_angle(int i, int n) {
  const double di = static_cast<double>(i);
  return (kPi * di) * di / static_cast<double>(n);
}

// 0 when chirpz_dft takes the lengths; otherwise the code it refuses them
// with. A length below 1, or an m too short to hold the convolution without
// wrapping onto itself (m < 2n - 1), would write outside arrays of m
// doubles; such a call is refused before anything is touched, with the code
// fft_pow2 would give a bad m (1 below 2, -1 otherwise). The callers always
// pass m >= 2n.
int refusal(int n, int m) {
  if (n < 1 || static_cast<int64_t>(m) < 2 * static_cast<int64_t>(n) - 1) {
    return m < 2 ? kTooShort : kUnusableLength;
  }
  return kOk;
}

// Index i of the input times the chirp (c, s), or its conjugate for the
// inverse.
[[gnu::always_inline]] inline void premultiply(double *re, double *im, int i, double c, double s,
                                               bool inverse) {
  const double a = re[i];
  const double b = im[i];
  if (!inverse) {
    re[i] = a * c - b * s;
    im[i] = a * s + b * c;
  } else {
    re[i] = a * c + b * s;
    im[i] = b * c - a * s;
  }
}

// The chirp of length n into work_re/work_im[0 .. n), and into keep[0 ..
// 2 kept) for its first `kept` indices; the first-pass rotations (first,
// or null) advance beside it, a step per index.
void make_chirp(double *work_re, double *work_im, int n, double *keep, int kept,
                fft_first_rotations *first) {
  for (int i = 0; i < n; ++i) {
    if (first != nullptr) (void)fft_first_rotations_step(first);
    const double theta = chirp_angle(i, n);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    work_re[i] = c;
    work_im[i] = s;
    if (i < kept) {
      keep[2 * i] = c;
      keep[2 * i + 1] = s;
    }
  }
}

// Everything after the premultiply: re/im[0 .. n) hold the premultiplied
// input and work_re/work_im[0 .. n) the chirp, keep[0 .. 2 kept) its first
// `kept` indices again. The outputs below `rows` are finished. The three
// transforms share the first pass's rotations when `first` holds them (or
// null); the caller's split recurrence (or null) steps beside the inverse
// one.
int convolve_and_postmultiply(double *re, double *im, double *work_re, double *work_im, int n,
                              int m, bool inverse, const double *keep, int kept,
                              fft_first_rotations *first, int rows, split_rotations *split) {
  // Zero padding up to m. In the filter only the positions between its two
  // ends: the mirror below fills the top end.
  for (int i = n; i < m; ++i) {
    re[i] = 0.0;
    im[i] = 0.0;
  }
  const int top = m - n + 1;  // at least n: m >= 2n - 1
  for (int i = n; i < top; ++i) {
    work_re[i] = 0.0;
    work_im[i] = 0.0;
  }
  // Mirror the chirp to the top end: h[m - d] = h[d], so the filter serves
  // negative lags of the circular convolution.
  for (int i = top; i < m; ++i) {
    work_re[i] = work_re[m - i];
    work_im[i] = work_im[m - i];
  }

  // A bad m shows up here; re/im then hold the premultiplied input. The
  // filter and the input go through one call, whose first pass serves both
  // from one rotation chain. Both forward transforms stay in digit-reversed
  // order: the product below pairs equal positions, whatever their order,
  // and is reordered once.
  const int rc = fft_pow2_with(work_re, work_im, m, +1,
                               {.first = first, .unordered = true, .second = {re, im}});
  if (rc != 0) return rc;

  // Multiply by the conjugate of the filter's transform. The filter is
  // symmetric, so this convolves with conj(h); negating work_im first undoes
  // the conjugation and convolves with h for the inverse.
  for (int i = 0; i < m; ++i) {
    if (inverse) work_im[i] = -work_im[i];
    const double a = re[i];
    const double b = im[i];
    const double c = work_re[i];
    const double d = work_im[i];
    re[i] = a * c + b * d;
    im[i] = b * c - a * d;
  }
  fft_pow2_reorder(re, im, m);
  // From here on work_re/work_im are free: a split table may lie there.
  (void)fft_pow2_with(re, im, m, -1, {.first = first, .split = split});

  // Postmultiply by the chirp again and apply the 1/m of the inverse FFT.
  // m is a power of two, so 1/m is exact and x * (1/m) is x / m bit for
  // bit: both are the one correctly rounded value of the same real number.
  const double inv_m = 1.0 / static_cast<double>(m);
  const int from_keep = kept < rows ? kept : rows;
  for (int i = 0; i < from_keep; ++i) {
    const double c = keep[2 * i];
    const double s = inverse ? -keep[2 * i + 1] : keep[2 * i + 1];
    const double a = re[i];
    const double b = im[i];
    re[i] = (a * c - b * s) * inv_m;
    im[i] = (b * c + a * s) * inv_m;
  }
  // The rest take their sines again: the working arrays now hold the
  // filter's transform.
  for (int i = from_keep; i < rows; ++i) {
    const double theta = chirp_angle(i, n);
    const double c = std::cos(theta);
    double s = std::sin(theta);
    if (inverse) s = -s;
    const double a = re[i];
    const double b = im[i];
    re[i] = (a * c - b * s) * inv_m;
    im[i] = (b * c + a * s) * inv_m;
  }
  return kOk;
}

// Clamps v to lo .. hi.
int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int chirpz_dft(double *re, double *im, double *work_re, double *work_im, int n, int m,
               int direction) {
  return chirpz_dft_with(re, im, work_re, work_im, n, m, direction, chirpz_options{});
}

int chirpz_dft_with(double *re, double *im, double *work_re, double *work_im, int n, int m,
                    int direction, const chirpz_options &o) {
  const int refused = refusal(n, m);  // before the chirp touches anything
  if (refused != kOk) return refused;
  const bool inverse = direction < 0;
  const int rows = clamp(o.rows, 0, n);
  const int kept = o.keep != nullptr ? clamp(o.keep_room / 2, 0, rows) : 0;
  // As many of the transforms' first-pass rotations as the spare room
  // holds are made beside the chirp's sines and cosines, once for all
  // three transforms.
  fft_first_rotations first;
  fft_first_rotations_begin(&first, m, o.spare, o.spare != nullptr ? o.spare_room : 0);
  make_chirp(work_re, work_im, n, o.keep, kept, &first);
  for (int i = 0; i < n; ++i) premultiply(re, im, i, work_re[i], work_im[i], inverse);
  return convolve_and_postmultiply(re, im, work_re, work_im, n, m, inverse, o.keep, kept, &first,
                                   rows, o.split);
}

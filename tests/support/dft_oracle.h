// The long-double reference of every accuracy test: a plain direct DFT,
// nothing clever. The index product j*k is reduced modulo n before it becomes
// an angle, so the oracle's own error stays at long-double rounding (about
// 1e-19) whatever n is, far below the double errors it judges.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "tests/support/random_values.h"

namespace oracle {

using cld = std::complex<long double>;

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
constexpr double kEps = 0x1.0p-52;  // 3CB0000000000000  spacing of doubles at 1

// cosl and sinl of 2 pi r/n for r = 0 .. n-1, made once per length and kept
// for the next bin of the same length: a sum then costs a table read a term
// instead of two long-double transcendentals (which an emulated i386
// computes in software, slowly). Tests of one program run one at a time.
struct UnitRoots {
  int64_t n = 0;
  std::vector<long double> cos, sin;
};

inline const UnitRoots &unit_roots(int64_t n) {
  static UnitRoots roots;
  if (roots.n != n) {
    roots.cos.resize(static_cast<size_t>(n));
    roots.sin.resize(static_cast<size_t>(n));
    for (int64_t r = 0; r < n; ++r) {
      const long double a = kTwoPi * static_cast<long double>(r) / static_cast<long double>(n);
      roots.cos[static_cast<size_t>(r)] = cosl(a);
      roots.sin[static_cast<size_t>(r)] = sinl(a);
    }
    roots.n = n;
  }
  return roots;
}

// exp(sign*2*pi*i * r/n), 0 <= r < n.
inline cld unit_root(int64_t n, int sign, int64_t r) {
  const UnitRoots &w = unit_roots(n);
  const long double s = w.sin[static_cast<size_t>(r)];
  return {w.cos[static_cast<size_t>(r)], sign < 0 ? -s : s};
}

// X[k] = sum_j (re[j] + i*im[j]) * exp(sign*2*pi*i*j*k/n); im may be null
// for a real sequence.
inline cld dft_bin(const double *re, const double *im, int64_t n, int sign, int64_t k) {
  const UnitRoots &w = unit_roots(n);
  long double sr = 0.0L, si = 0.0L;
  int64_t r = 0;  // j*k mod n, stepped
  k %= n;
  for (int64_t j = 0; j < n; ++j) {
    const long double c = w.cos[static_cast<size_t>(r)];
    const long double s = sign < 0 ? -w.sin[static_cast<size_t>(r)] : w.sin[static_cast<size_t>(r)];
    const long double xr = re[j];
    const long double xi = im ? static_cast<long double>(im[j]) : 0.0L;
    sr += xr * c - xi * s;
    si += xr * s + xi * c;
    r += k;
    if (r >= n) r -= n;
  }
  return {sr, si};
}

inline std::vector<cld> dft_bins(const double *re, const double *im, int n, int sign,
                                 const std::vector<int> &bins) {
  std::vector<cld> out;
  out.reserve(bins.size());
  for (int k : bins) out.push_back(dft_bin(re, im, n, sign, k));
  return out;
}

inline std::vector<int> all_bins(int n) {
  std::vector<int> b(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) b[static_cast<size_t>(k)] = k;
  return b;
}

// About `count` bins of n, fixed seed: always 0, 1, n/2 and n-1, the rest
// drawn uniformly.
inline std::vector<int> sample_bins(int n, int count, uint64_t seed) {
  std::vector<int> b = {0, 1, n / 2, n - 1};
  for (int64_t k : support::random_indices(static_cast<size_t>(count), n, seed)) {
    b.push_back(static_cast<int>(k));
  }
  return b;
}

// sqrt(sum |got[k] - want|^2 / sum |want|^2) over the bins.
inline double relative_rms(const double *re, const double *im, const std::vector<int> &bins,
                           const std::vector<cld> &want) {
  long double err = 0.0L, ref = 0.0L;
  for (size_t i = 0; i < bins.size(); ++i) {
    const size_t k = static_cast<size_t>(bins[i]);
    const cld d = cld(re[k], im[k]) - want[i];
    err += std::norm(d);
    ref += std::norm(want[i]);
  }
  return static_cast<double>(sqrtl(err / ref));
}

}  // namespace oracle

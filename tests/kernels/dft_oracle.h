// Long-double reference for the kernel and evaluator tests: a plain direct
// DFT, nothing clever. The index product j*k is reduced modulo n before it
// becomes an angle, so the oracle's own error stays at long-double rounding
// (about 1e-19) whatever n is, far below the double errors it judges.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace oracle {

using cld = std::complex<long double>;

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
constexpr double kEps = 2.220446049250313e-16;  // 3CB0000000000000  2^-52

// exp(sign * 2*pi*i * r/n) for r = 0 .. n-1.
inline std::vector<cld> unit_roots(int n, int sign) {
  std::vector<cld> w(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) {
    const long double a = kTwoPi * static_cast<long double>(r) / static_cast<long double>(n);
    w[static_cast<size_t>(r)] = cld(cosl(a), sign < 0 ? -sinl(a) : sinl(a));
  }
  return w;
}

// X[k] = sum_j (re[j] + i*im[j]) * exp(sign*2*pi*i*j*k/n) at each bin k.
// im may be null for a real sequence.
inline std::vector<cld> dft_bins(const double *re, const double *im, int n, int sign,
                                 const std::vector<int> &bins) {
  const std::vector<cld> w = unit_roots(n, sign);
  std::vector<cld> out;
  out.reserve(bins.size());
  for (int k : bins) {
    long double sr = 0.0L, si = 0.0L;
    int r = 0;  // j*k mod n, stepped
    for (int j = 0; j < n; ++j) {
      const long double xr = re[j];
      const long double xi = im ? static_cast<long double>(im[j]) : 0.0L;
      const cld &t = w[static_cast<size_t>(r)];
      sr += xr * t.real() - xi * t.imag();
      si += xr * t.imag() + xi * t.real();
      r += k;
      if (r >= n) r -= n;
    }
    out.emplace_back(sr, si);
  }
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
  std::mt19937_64 gen(seed);
  for (int i = 0; i < count; ++i) b.push_back(static_cast<int>(gen() % static_cast<uint64_t>(n)));
  return b;
}

// Uniform doubles in [-1, 1), fixed seed.
inline std::vector<double> random_values(size_t count, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<double> v(count);
  for (double &x : v) x = static_cast<double>(gen() >> 11) * 0x1.0p-52 - 1.0;
  return v;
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

inline uint64_t bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Exactly zero, either sign.
inline bool is_zero_bits(double x) { return (bits(x) & 0x7FFFFFFFFFFFFFFFu) == 0; }

}  // namespace oracle

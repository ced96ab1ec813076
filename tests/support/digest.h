// Digests of results, and the fingerprint of the C library functions the
// module calls, for the tests that pin output bits across builds.
//
// A digest is FNV-1a (64 bits) over the little-endian bytes of each value's
// bit pattern: the same on every target, so -0.0, +0.0 and each NaN payload
// hash apart.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/random_values.h"

namespace support {

class Fnv1a64 {
 public:
  void add(uint64_t word) {
    for (int b = 0; b < 8; ++b) {
      hash_ ^= (word >> (8 * b)) & 0xFFu;
      hash_ *= 0x100000001B3u;  // the 64-bit FNV prime
    }
  }
  void add(double x) { add(bits(x)); }
  void add(const double *x, size_t count) {
    for (size_t i = 0; i < count; ++i) add(x[i]);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325u;  // the 64-bit FNV offset basis
};

inline std::string hex64(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Digest of the results of sin, cos, log and pow, the C library functions the
// module calls, on a fixed set of arguments like the module's own: the chirp
// angles pi*i^2/n of large i, the pass angles pi/L and 2 pi/L, the lengths
// given to log, powers of two, and random arguments of every size. Two
// machines with the same fingerprint compute the same module output bits;
// where it differs (another C library, or one that picks another code path
// for this CPU), stored output digests say nothing.
inline uint64_t libm_fingerprint() {
  // Called through pointers the compiler cannot see through, so that every
  // value comes from the library at run time, never from constant folding.
  double (*volatile sin_fn)(double) = std::sin;
  double (*volatile cos_fn)(double) = std::cos;
  double (*volatile log_fn)(double) = std::log;
  double (*volatile pow_fn)(double, double) = std::pow;
  constexpr double kPi = 3.14159265358979323846;  // 400921FB54442D18

  // Chirp angles of the chirp lengths the output digests run, 2048 indices
  // spread evenly over each (all of the shorter ones): where two builds of a
  // C library differ at all, they differ somewhere among these.
  std::vector<double> args;
  for (int n : {3, 5, 50, 101, 500, 1001, 3000, 5000, 50000, 100001, 500000}) {
    const int64_t count = n < 2048 ? n : 2048;
    for (int64_t j = 0; j < count; ++j) {
      const double di = static_cast<double>(j * n / count);
      args.push_back((kPi * di) * di / static_cast<double>(n));
    }
  }
  for (int e = 1; e <= 21; ++e) {
    const double theta = kPi / static_cast<double>(int64_t{1} << e);
    args.push_back(theta);
    args.push_back(-theta);
    args.push_back(theta + theta);
  }
  const std::vector<double> r = random_values(1024, 77);
  for (size_t i = 0; i < r.size(); ++i) {
    args.push_back(std::ldexp(r[i], static_cast<int>(i % 64) - 40));
  }

  Fnv1a64 h;
  for (double a : args) {
    h.add(sin_fn(a));
    h.add(cos_fn(a));
  }
  for (int n = 2; n <= (1 << 20); n += 1 + n / 7) h.add(log_fn(static_cast<double>(n)));
  for (double a : r) h.add(log_fn(a + 1.5));
  for (int c = -4; c <= 31; ++c) h.add(pow_fn(2.0, static_cast<double>(c)));
  return h.value();
}

}  // namespace support

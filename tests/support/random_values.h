// The tests' one seeded generator: the same seed gives the same values on
// every target and C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace support {

// Uniform doubles in [-1, 1), from the 53 high bits of a 64-bit Mersenne
// twister with the given seed.
inline std::vector<double> random_values(size_t count, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<double> v(count);
  for (double &x : v) x = static_cast<double>(gen() >> 11) * 0x1.0p-52 - 1.0;
  return v;
}

// Uniform integers in [0, bound), same generator.
inline std::vector<int64_t> random_indices(size_t count, int64_t bound, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<int64_t> v(count);
  for (int64_t &k : v) k = static_cast<int64_t>(gen() % static_cast<uint64_t>(bound));
  return v;
}

}  // namespace support

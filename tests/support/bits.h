// One way to compare doubles bit for bit in the tests: by their IEEE patterns,
// so that -0.0 differs from +0.0 and a NaN equals itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace support {

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// Exactly zero, either sign.
inline bool is_zero_bits(double x) { return (bits(x) & 0x7FFFFFFFFFFFFFFFu) == 0; }

// Index of the first element whose bits differ, or count when all agree.
inline size_t first_bit_difference(const double *a, const double *b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bits(a[i]) != bits(b[i])) return i;
  }
  return count;
}

}  // namespace support

namespace support {

// As first_bit_difference, but any NaN matches any NaN. For inputs that
// overflow: which NaN payload an operation passes on when both operands are
// NaN is the compiler's choice of operand order (it may swap the operands of a
// commutative sum), not a property of the arithmetic; every other bit,
// infinities and the signs of zeros included, must agree.
inline size_t first_bit_difference_nan_alike(const double *a, const double *b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != a[i] && b[i] != b[i]) continue;
    if (bits(a[i]) != bits(b[i])) return i;
  }
  return count;
}

}  // namespace support

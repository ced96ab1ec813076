// Inputs of the kinds the bit-for-bit tests feed every kernel: random values
// and the special values where a changed order of operations shows first
// (signed zeros, extreme exponents, overflow to infinity and NaN).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/random_values.h"

namespace support {

enum class InputKind {
  random,         // uniform in [-1, 1)
  zeros,          // +0.0 and -0.0 mixed: the sign of every zero result is fixed
  sparse,         // mostly signed zeros with a few random values (impulses)
  huge,           // random times 2^1000: finite throughout for n up to 2^20
  tiny,           // random times 2^-1060: subnormal inputs and products
  mixed,          // random magnitudes from 2^-1074 to 2^1000, either sign
  overflowing,    // random times 2^1022: sums overflow to infinity, then NaN
};

// True for the kinds whose results may hold NaN (compare NaN-alike).
inline bool may_give_nan(InputKind kind) { return kind == InputKind::overflowing; }

inline const char *kind_name(InputKind kind) {
  switch (kind) {
    case InputKind::random: return "random";
    case InputKind::zeros: return "signed_zeros";
    case InputKind::sparse: return "sparse";
    case InputKind::huge: return "huge";
    case InputKind::tiny: return "subnormal";
    case InputKind::mixed: return "mixed_exponents";
    case InputKind::overflowing: return "overflowing";
  }
  return "unknown";
}

// count values of the kind, from the one seeded generator.
inline std::vector<double> input_values(InputKind kind, size_t count, uint64_t seed) {
  std::vector<double> v = random_values(count, seed);
  const std::vector<int64_t> pick = random_indices(count, 1 << 30, seed ^ 0x5DEECE66Du);
  for (size_t i = 0; i < count; ++i) {
    const int64_t r = pick[i];
    switch (kind) {
      case InputKind::random:
        break;
      case InputKind::zeros:
        v[i] = (r & 1) ? -0.0 : 0.0;
        break;
      case InputKind::sparse:
        if (r % 16 != 0) v[i] = (r & 1) ? -0.0 : 0.0;
        break;
      case InputKind::huge:
        v[i] *= 0x1.0p1000;
        break;
      case InputKind::tiny:
        v[i] *= 0x1.0p-1060;
        break;
      case InputKind::mixed: {
        // An exponent from -1074 to 1000; ldexp is exact (it rounds only
        // where the result is subnormal, the same way everywhere).
        v[i] = std::ldexp(v[i], static_cast<int>(r % 2075) - 1074);
        break;
      }
      case InputKind::overflowing:
        v[i] *= 0x1.0p1022;
        break;
    }
  }
  return v;
}

inline const InputKind kAllInputKinds[] = {
    InputKind::random, InputKind::zeros,  InputKind::sparse,     InputKind::huge,
    InputKind::tiny,   InputKind::mixed,  InputKind::overflowing,
};

}  // namespace support

// The magnitude correction of the rotation recurrences (fft_rotate in
// first_rotations.h, split_turn in split_rotations.h): a turned rotation
// (cp, sp) is scaled by r = 0.5/q + 0.5, q = cp^2 + sp^2, which pulls it
// back towards the unit circle. Most steps land so close to the circle that
// r rounds to exactly 1.0, and then cp * r is cp bit for bit: the step may
// go on from (cp, sp) without waiting for the division, which is the long
// part of its latency.
#pragma once

#include <bit>
#include <cstdint>

// r = 0.5/q + 0.5 rounds to exactly 1.0 if and only if q lies in
// [kUnitScaleFloor, 1] (tests/kernels/unit_scale_test.cpp runs every double
// within thousands of ulps of both ends). Below the floor 0.5/q is at least
// 0.5 + 2^-52 and the sum at least 1 + 2^-52; above 1 (from 1 + 2^-52 on),
// 0.5/q is at most 0.5 - 2^-53 and the sum at most 1 - 2^-53.
constexpr double kUnitScaleFloor = 0.9999999999999997779553950749686919152736663818359375;  // 3FEFFFFFFFFFFFFE  1 - 2^-52
static_assert(std::bit_cast<uint64_t>(kUnitScaleFloor) == 0x3FEFFFFFFFFFFFFEu);

[[gnu::always_inline]] inline bool unit_scale_is_one(double q) {
  return q >= kUnitScaleFloor && q <= 1.0;
}

// How a step applies the correction. Both give the same bits; they differ
// in what the next step waits for.
//  - divide: always through the division. Beside a loop of library sines
//    and cosines the recurrence is not what bounds the loop, and the branch
//    below, which goes the other way on about one step in seven, would
//    throw away the sine work issued after it when mispredicted (the chirp-z
//    lengths are slower with it: (docs/benchmarks.md, "Why the kernels are shaped so")).
//  - skip_unit: a predicted branch continues from (cp, sp) where r is 1,
//    and divides only otherwise. Where the recurrence is the chain that
//    bounds the work, a step's latency drops to less than half.
enum class Scale { divide, skip_unit };

// (cp, sp) scaled by r into (*c, *s), the division taken as S says.
template <Scale S>
[[gnu::always_inline]] inline void unit_scale(double cp, double sp, double *c, double *s) {
  const double q = cp * cp + sp * sp;
  if constexpr (S == Scale::skip_unit) {
    if (__builtin_expect(unit_scale_is_one(q), 1)) {
      *c = cp;
      *s = sp;
      return;
    }
  }
  const double r = 0.5 / q + 0.5;
  *c = cp * r;
  *s = sp * r;
}

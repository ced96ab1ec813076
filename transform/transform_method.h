// The transform methods shared by "FFT" and "IFFT", chosen by the transform
// length n (the input length for FFT, the output length for IFFT), and the
// power-of-two bound E of n.
//
//   method        condition              arrays  length u   scratch doubles
//   direct        n < 100 and n odd        2     np         2 np
//   power of two  n = E                    2     np         2 np
//   even length   n even                   4     E          4 E
//   odd length    odd n of 100 and more    4     2 E        8 E
//
// with np = n/2 + 1. The scratch block holds the arrays back to back: real,
// imaginary, then the two work arrays of the chirp-z transform.
#pragma once

#include <cstdint>

enum transform_method : int32_t {
  kMethodDirect,
  kMethodPow2,
  kMethodEven,
  kMethodOdd,
};

struct transform_plan {
  transform_method method;
  int32_t bound;         // E, the smallest power of two not below n
  int32_t arrays;        // 2 or 4
  int32_t array_length;  // u doubles per array
  int32_t byte_count;    // arrays * u * 8, what host_alloc is asked for
};

enum {
  kPlanOk = 0,
  kPlanBoundFailed = 1,  // guarded_pow could not form E
  kPlanTooLong = 2,      // E or the byte count does not fit an int32
};

// Longest transform whose bound E still fits an int32.
constexpr int32_t kMaxTransformLength = int32_t{1} << 30;

// E of n, for 2 <= n <= 2^30, through guarded_log and guarded_pow. Returns
// guarded_pow's code; *bound is set only when it is 0.
[[nodiscard]] int pow2_bound(int n, int32_t *bound);

// Bound, method and scratch size of a transform of length n >= 2.
[[nodiscard]] int plan_transform(int n, transform_plan *plan);

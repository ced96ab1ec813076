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

// The table above, in integers alone, so that a host can size a transform
// without loading the module: plan_transform sizes with it too, from the
// bound that pow2_bound forms.

// Arrays and array length of each method; the length is np (per_bound 0) or
// per_bound * E.
struct method_row {
  int32_t arrays;
  int32_t per_bound;
};
inline constexpr method_row kMethodRows[] = {
    {2, 0},  // kMethodDirect: R, I of np
    {2, 0},  // kMethodPow2:   R, I of np (L = n/2, plus the Nyquist slot)
    {4, 1},  // kMethodEven:   R, I, W1, W2 of E (chirp-z of n/2 in length E)
    {4, 2},  // kMethodOdd:    R, I, W1, W2 of 2E (chirp-z of n in length 2E)
};

[[nodiscard]] constexpr transform_method choose_method(int64_t n, int64_t bound) {
  if (n < 100 && n % 2 == 1) return kMethodDirect;
  if (n == bound) return kMethodPow2;
  if (n % 2 == 0) return kMethodEven;
  return kMethodOdd;
}

// Method, arrays, array length and scratch bytes of length n >= 1 with bound
// E, in 64 bits: the byte count may exceed what an int32 holds.
struct transform_size {
  transform_method method;
  int32_t arrays;
  int64_t array_length;
  int64_t byte_count;
};

[[nodiscard]] constexpr transform_size size_transform(int64_t n, int64_t bound) {
  const transform_method method = choose_method(n, bound);
  const method_row &row = kMethodRows[method];
  const int64_t np = n / 2 + 1;
  const int64_t length = row.per_bound == 0 ? np : int64_t{row.per_bound} * bound;
  return {method, row.arrays, length, int64_t{row.arrays} * length * 8};
}

// E of n >= 1 in integers: what pow2_bound forms for every n up to
// kMaxTransformLength (its tests hold the two equal).
[[nodiscard]] constexpr int64_t pow2_ceiling(int64_t n) {
  int64_t bound = 1;
  while (bound < n) bound *= 2;
  return bound;
}

// Whether plan_transform takes length n >= 2: E fits an int32 and the byte
// count, a signed 32-bit value for the host, does not wrap.
[[nodiscard]] constexpr bool transform_fits(int64_t n) {
  return n <= kMaxTransformLength && size_transform(n, pow2_ceiling(n)).byte_count <= INT32_MAX;
}

// The kinds of length whose largest transforms differ.
enum transform_length_kind : int32_t {
  kLengthOdd,
  kLengthEvenNotPow2,
  kLengthPow2,
};

[[nodiscard]] constexpr transform_length_kind length_kind(int64_t n) {
  if (n % 2 == 1) return kLengthOdd;
  return (n & (n - 1)) == 0 ? kLengthPow2 : kLengthEvenNotPow2;
}

// The longest length of a kind that plan_transform takes; every shorter
// length of that kind fits too, since the byte count grows with E. For each
// bound from the largest down, the longest length of the kind that has it.
[[nodiscard]] constexpr int64_t longest_transform(transform_length_kind kind) {
  for (int64_t bound = kMaxTransformLength; bound >= 8; bound /= 2) {
    const int64_t n = kind == kLengthOdd ? bound - 1 : kind == kLengthEvenNotPow2 ? bound - 2 : bound;
    if (transform_fits(n)) return n;
  }
  return 0;
}

// E of n, for 2 <= n <= 2^30, through guarded_log and guarded_pow. Returns
// guarded_pow's code; *bound is set only when it is 0.
[[nodiscard]] int pow2_bound(int n, int32_t *bound);

// Up to this length, and at every power of two, pow2_bound forms exactly
// pow2_ceiling (tests/transform/transform_method_test.cpp runs every one of
// those lengths through both), so plan_transform takes the integers there
// and spares a short transform the logarithm and the power.
constexpr int32_t kIntegerBoundLimit = int32_t{1} << 20;

// Bound, method and scratch size of a transform of length n >= 2.
[[nodiscard]] int plan_transform(int n, transform_plan *plan);

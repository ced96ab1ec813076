// In-place radix-4/radix-2 complex FFT for power-of-two lengths.
//
// Singleton's in-place mixed-radix scheme restricted to the factors 4 and 2:
// n is split into a palindromic factor list, one decimation-in-frequency pass
// runs per factor with rotation factors from a corrected trigonometric
// recurrence, and a mixed-radix digit reversal brings the result into order.
//
// Contract: re/im[0..n) <- sum_j (re[j] + i*im[j]) * exp(sigma*2*pi*i*j*k/n),
//   sigma = +1 for direction >= 0, -1 for direction < 0. No scaling: +1 then
//   -1 gives n times the input.
//   Returns 0; 1 if n < 2; -1 if n is not a power of two. On failure the
//   arrays are untouched.
// Cost: O(n log n) flops, two sines per pass but the last; no heap; under
//   50 KB of stack tables (see fft_pow2.cpp); SSE2, or AVX2 where the CPU
//   has it.
#pragma once

#include <cstdint>

// Entries of the reordering's span table: 2^30 factors into 16 passes, and
// the table holds one span more than there are factors.
constexpr int kFftSpanCount = 17;

[[nodiscard]] int fft_pow2(double *re, double *im, int n, int direction);

// A caller's own serial recurrence (one that does not depend on the data,
// such as the split step's rotations) for fft_pow2_beside to advance while
// its own recurrences and butterflies run, so that the latencies overlap.
// step(state) does one step and returns false once there is none left;
// steps is how many there are in all. The results are the caller's; the
// transform's are the same bits as fft_pow2's. Steps left over are the
// caller's to finish.
struct fft_side_chain {
  bool (*step)(void *state);
  void *state;
  int steps;
};

[[nodiscard]] int fft_pow2_beside(double *re, double *im, int n, int direction,
                                  fft_side_chain side);

// Palindromic factor list of 4s and 2s whose product is n, in pass order.
// Returns the count (0 on failure: n not a power of two, or more than 33
// entries) and the square-factor count through *kt. Public for the tests.
[[nodiscard]] int fft_factor(int n, int32_t factors[33], int32_t *kt);

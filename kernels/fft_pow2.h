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
// Cost: O(n log n) flops, two sines per pass; no heap; two zeroed records on
//   the stack of the call.
#pragma once

#include <cstdint>

// Work record: the arrays, the factor list and the span table of one call.
struct fft_work {
  double *re;
  double *im;
  int32_t factors[33];  // factors in pass order; only the first count are used
  int32_t spans[17];    // t[0 .. count]: spans that drive the reordering
};

// Pass state shared by the pass loop, the passes and the reordering.
struct fft_pass_state {
  double angle_base;      // +pi for direction >= 0, -pi for direction < 0
  double step_versine;    // 2 sin^2(theta), theta = angle_base / span
  double step_sine;       // sin(2 theta)
  int32_t more_passes;    // 1 until the pass that leaves span 1
  int32_t span;           // n, divided by each pass's factor; t[1] when reordering
  int32_t unit_span;      // 1
  int32_t length;         // n
  int32_t last_index;     // n - 1
  int32_t reorder_length; // n
  int32_t factor;         // running factor; upper span-table index when reordering
  int32_t positions[4];   // butterfly indices; the walk's two counters when reordering
  int32_t kt;             // square-factor count
};

[[nodiscard]] int fft_pow2(double *re, double *im, int n, int direction);

// Internal operations, called in this order by fft_pow2; declared here so the
// tests can check the factor lists.
//
// Palindromic factor list of 4s and 2s whose product is n. Returns the count
// (0 on failure: n not a power of two, or more than 33 entries) and the
// square-factor count through *kt.
[[nodiscard]] int fft_factor(int n, int32_t factors[33], int32_t *kt);
void fft_run_passes(fft_work *w, fft_pass_state *st, int count, int direction);
void fft_radix4_pass(fft_work *w, fft_pass_state *st, int direction);
void fft_radix2_pass(fft_work *w, fft_pass_state *st);
void fft_reorder(fft_work *w, fft_pass_state *st, int count);
void fft_reorder_swaps(fft_work *w, fft_pass_state *st);

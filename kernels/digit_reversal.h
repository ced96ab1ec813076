// Mixed-radix digit reversal: the reordering that ends fft_pow2.
//
// After fft_pow2's passes the element of frequency k stands at position
// rev(k), the reversal of k's digits written with the pass factors. The
// factor list is a palindrome of 4s and 2s, so rev is its own inverse and
// the reordering exchanges the pairs (p, rev p).
//
// Contract: for every p in [0, n), re[p] and im[p] move to position rev(p).
//   Values are only moved, never computed: each keeps its bits. f[0 .. count)
//   is fft_factor's list for n (n a power of two, 2 <= n <= 2^30).
// Cost: n loads and n stores per array; under 1 KB of stack; no heap; SSE2,
//   or AVX2 for the lengths where it pays and the CPU has it.
#pragma once

#include <cstdint>

void digit_reversal(double *re, double *im, int n, const int32_t *f, int count);

// Vector paths of digit_reversal: the CPU picks one, the tests run each.
constexpr int kReversalSse2 = 2;  // blocks of 2 x 2, any x86 with SSE2
constexpr int kReversalAvx2 = 4;  // blocks of 4 x 4 (SSE2 on a CPU without AVX2)

// digit_reversal on the given path (same result on every path).
void digit_reversal_on(double *re, double *im, int n, const int32_t *f, int count, int path);

// The same reordering out of place, as (real, imaginary) pairs: for every p
// in [0, n), re[p] and im[p] go to pairs[2 rev(p)] and pairs[2 rev(p) + 1].
// re/im are only read; pairs (2n doubles) must not overlap them. Any path
// gives the same result; n and f as for digit_reversal.
void digit_reversal_to_pairs(const double *re, const double *im, int n, const int32_t *f,
                             int count, double *pairs);
void digit_reversal_to_pairs_on(const double *re, const double *im, int n, const int32_t *f,
                                int count, double *pairs, int path);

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
// Cost: O(n log n) flops, at most two sines per pass but the last (one after
//   a radix-2 pass, whose second sine is on the same argument); no heap; under
//   70 KB of stack tables (see fft_plan.h); SSE2, or AVX2 where the CPU
//   has it.
#pragma once

#include <cstdint>

#include "kernels/first_rotations.h"
#include "kernels/pass_chains.h"
#include "kernels/split_rotations.h"

// Entries of the reordering's span table: 2^30 factors into 16 passes, and
// the table holds one span more than there are factors.
constexpr int kFftSpanCount = 17;

[[nodiscard]] int fft_pow2(double *re, double *im, int n, int direction);

// A sequence's real and imaginary parts, each n doubles.
struct fft_arrays {
  double *re = nullptr;
  double *im = nullptr;
};

// What the module's callers vary around fft_pow2: the default record is
// fft_pow2 itself, and every field keeps its codes and bits (re/im then
// hold exactly what fft_pow2 leaves there, or, unordered, what it leaves
// before its reordering). On failure the arrays (and into_pairs) are
// untouched. Fields combine freely, but into_pairs goes unused when
// unordered.
struct fft_pow2_options {
  // The sequence as (real, imaginary) pairs: element j at pairs[2j],
  // pairs[2j + 1], 2n doubles that do not overlap re/im. The first pass
  // reads them there, so the caller need not copy them into re/im first;
  // re/im's own values are not read.
  const double *pairs = nullptr;
  // The first pass's rotations from this record, begun for the same n
  // (fft_first_rotations_begin; finished here if steps are left, ignored if
  // begun for another length), and with it the later passes' recurrences
  // when first->later was begun for the same n and direction
  // (fft_later_rotations_begin).
  fft_first_rotations *first = nullptr;
  // The split step's rotation recurrence (split_rotations.h, begun with
  // split_rotations_begin_table) advanced in the shadow of the transform's
  // own recurrences and butterflies, so that the latencies overlap. The
  // rotations go to its table, the values split_rotations_step makes;
  // steps left over are the caller's (real_split_merge_with finishes them).
  // Begun for the real transform of 2n points, it shares pass 0's step sine
  // in the forward direction; begun for another length, it only takes its
  // steps here. One begun without a table is left alone.
  split_rotations *split = nullptr;
  // Leave frequency k at the position of k with its digits reversed (the
  // factor list's digits): two transforms that are only multiplied
  // together element by element (a convolution) can skip their reordering
  // and leave it to the product (fft_pow2_reorder).
  bool unordered = false;
  // Reorder out of place instead: frequency k to into_pairs[2k],
  // into_pairs[2k + 1] (2n doubles, not overlapping re/im, which then hold
  // the unordered transform). Ignored when unordered.
  double *into_pairs = nullptr;
  // A second sequence of n points, in arrays of its own (overlapping
  // nothing above), transformed in the same call and direction: the first
  // pass runs the butterflies of both sequences from one rotation
  // recurrence, whose serial chain bounds that pass, so it runs once for
  // the two; the later passes run for each sequence in turn. Its arrays
  // end as fft_pow2_with leaves them for it alone with the same first and
  // unordered: pairs and into_pairs concern the first sequence only, and
  // the second is reordered in place unless unordered.
  fft_arrays second = {};
};

[[nodiscard]] int fft_pow2_with(double *re, double *im, int n, int direction,
                                const fft_pow2_options &options);

// The reordering that fft_pow2_with leaves undone when unordered: brings
// every frequency to its place. Does nothing for a length fft_pow2 refuses.
void fft_pow2_reorder(double *re, double *im, int n);

// Starts the recurrences of the passes after the first of a transform of n
// points in the given direction (fft_later_rotations, pass_chains.h), their
// tables in `tables` (`room` doubles; at most n/2 + 2048 are taken). Nothing
// is made (r->n = 0) when they do not fit or the transform has none. A
// caller advances them with fft_later_rotations_advance beside serial work
// of its own and hands them over as first->later; the transform finishes
// them. Same bits as the transform's own.
void fft_later_rotations_begin(fft_later_rotations *r, int n, int direction, double *tables,
                               int room);

// Palindromic factor list of 4s and 2s whose product is n, in pass order.
// Returns the count (0 on failure: n not a power of two, or more than 33
// entries) and the square-factor count through *kt. Public for the tests.
[[nodiscard]] int fft_factor(int n, int32_t factors[33], int32_t *kt);

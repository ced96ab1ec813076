// Real split and merge: converts between the transform of a complex sequence
// z of length n and that of the real sequence x of length 2n with
// z[j] = x[2j] + i*x[2j+1].
//
// Forward (direction > 0), after the complex transform Z (exponent +): leaves
//   2*X[k] in re/im[k], k = 0 .. n; im[0] and im[n] come out exactly 0.
// Inverse (direction < 0), before the complex transform (exponent -): from
//   X[0 .. n] leaves 2*Z[j] in re/im[j], j = 0 .. n-1 (index n gets a value
//   the callers ignore).
// |direction| is the stride; every caller passes 1. re/im hold at least
// n*stride + 1 doubles. Preconditions n >= 1, direction != 0 are the
// caller's. No failure, no heap.
#pragma once

#include "kernels/first_rotations.h"
#include "kernels/side_chain.h"
#include "kernels/split_rotations.h"

void real_split_merge(double *re, double *im, int n, int direction);

// real_split_merge with a caller's recurrence (such as a transform's
// first-pass rotations, fft_first_rotations_step) advanced a step per index
// pair beside the sweep's own, so that the two latencies overlap; steps left
// over are the caller's. Same bits as real_split_merge.
void real_split_merge_beside(double *re, double *im, int n, int direction,
                             fft_side_chain side);

// The inverse sweep (stride 1) of the spectrum held as rows: X[k] at
// rows[2k], rows[2k + 1], k = 0 .. n, which are only read (they may not
// overlap re/im); 2*Z[j] goes to re/im[j], j = 0 .. n-1, as
// real_split_merge leaves it, and re/im[n] are not touched (im may start at
// re + n). Same bits as copying the rows into re/im first. The first-pass
// rotations of the transform that follows (first, or null) take a step per
// index pair beside the sweep's own recurrence, their rotation in registers
// meanwhile; steps left over are the caller's.
void real_merge_from_rows(const double *rows, double *re, double *im, int n,
                          fft_first_rotations *first);

// real_split_merge(re, im, n, direction) with the rotations of r
// (split_rotations.h), which split_rotations_begin (not _table) started
// with the same n and direction; finishes the recurrence first if needed.
// Same bits as real_split_merge.
void real_split_merge_ahead(double *re, double *im, int n, int direction, split_rotations *r);

// The forward split of real_split_merge_ahead, its results halved and
// stored as rows: rows[2k] = 0.5 * re, rows[2k + 1] = 0.5 * im of what the
// split leaves at k = 0 .. n (X[k] itself, rounded exactly as halving the
// split's result rounds). re/im[0 .. n) are only read. r was begun with
// split_rotations_begin_table(r, n, table), and the table may be
// `rows` itself (2n + 2 doubles): each rotation is read before its row is
// written. Same bits as the split followed by the halving copy.
void real_split_into_rows(const double *re, const double *im, int n, split_rotations *r,
                          double *rows);

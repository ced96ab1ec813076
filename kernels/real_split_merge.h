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
#include "kernels/split_rotations.h"

void real_split_merge(double *re, double *im, int n, int direction);

// What the module's callers vary around real_split_merge; the default
// record is real_split_merge itself, and every choice keeps its bits.
// One of the ways below per call: from rows, or into rows.
struct real_split_options {
  // The sweep's rotations from a table (split_rotations_begin_table, the
  // same n), for into_rows, without which nothing is done; the recurrence
  // is finished first if steps are left.
  split_rotations *rotations = nullptr;
  // The forward sweep (direction +1) with `rotations` from a table, its
  // results halved and stored as rows: into_rows[2k] = 0.5 * re,
  // into_rows[2k + 1] = 0.5 * im of what the sweep leaves at k = 0 .. n
  // (X[k] itself, rounded exactly as halving the sweep's result rounds).
  // re/im[0 .. n) are only read. The rotations' table may be into_rows
  // itself (2n + 2 doubles): each rotation is read before its row is
  // written.
  double *into_rows = nullptr;
  // The inverse sweep (direction -1) of the spectrum held as rows: X[k] at
  // from_rows[2k], from_rows[2k + 1], k = 0 .. n, which are only read (they
  // may not overlap re/im); 2*Z[j] goes to re/im[j], j = 0 .. n-1, and
  // re/im[n] are not touched (im may start at re + n). The first-pass
  // rotations of the transform that follows (`first`, or null), and then
  // its later passes' when attached, take a step on every second index
  // pair beside the sweep's own recurrence, their rotation in registers
  // meanwhile; steps left over are the caller's.
  const double *from_rows = nullptr;
  fft_first_rotations *first = nullptr;
};

// real_split_merge as the options say. With rows, direction must be the
// rows' own (+1 into rows, -1 from rows), and into_rows needs rotations:
// a call that breaks this does nothing.
void real_split_merge_with(double *re, double *im, int n, int direction,
                           const real_split_options &options);

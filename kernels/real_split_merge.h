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

void real_split_merge(double *re, double *im, int n, int direction);

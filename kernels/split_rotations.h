// The split step's rotation recurrence (see real_split_merge.h): the
// rotation of index j is exp(i*pi*j/n), made from the one before by a turn
// of pi/n and pulled back onto the unit circle. It depends only on n, so a
// caller can run it ahead, beside other serial work, and the split then only
// reads its results.
#pragma once

#include "kernels/unit_scale.h"

// Step versine v = 2 sin^2 theta and step sine w = sin(2 theta) of the
// split's sweep over n index pairs, theta = pi/(2n). 2 theta is the very
// double pi/n (the quotients by 2n and by n differ only in the exponent,
// and the doubling is exact) on which a transform of n points takes the
// sine of its first pass's theta: a caller that has that sine passes it as
// `sine` (it must be sin(kPi / n), bit for bit), and only the other one is
// taken here.
struct split_steps {
  double v, w;
};
split_steps split_steps_for(int n, const double *sine = nullptr);

// The rotation step, grouped as the sweep has always grouped it (the one in
// fft_pow2 is grouped differently on purpose; each keeps its own order).
// The correction as in unit_scale.h; S only chooses how long the next step
// waits.
template <Scale S = Scale::skip_unit>
[[gnu::always_inline]] inline void split_turn(double *c, double *s, double v, double w) {
  const double cp = (*c - w * *s) - v * *c;
  const double sp = (w * *c - v * *s) + *s;
  unit_scale<S>(cp, sp, c, s);
}

// Rotation j, (*c, *s), into a table of the split's rotations (c at
// table[2j], s at table[2j + 1]), then turned to rotation j + 1.
template <Scale S = Scale::skip_unit>
[[gnu::always_inline]] inline void split_table_step(double *table, int j, double *c, double *s,
                                                    double v, double w) {
  table[2 * j] = *c;
  table[2 * j + 1] = *s;
  split_turn<S>(c, s, v, w);
}

// The recurrence run ahead of the split, keeping every rotation in a
// table, which the split then only reads: every rotation is the
// recurrence's own value.
struct split_rotations {
  int n;      // the sweep's length, as begun
  int steps;  // rotations the sweep uses: (n + 2)/2
  int done;   // rotations produced so far (the next one's index)
  double c, s;  // rotation number `done`
  double v, w;  // step versine and step sine
  double *table;  // rotation j at table[2j] (c) and table[2j + 1] (s)
};

// Starts the forward recurrence (direction +1) of real_split_merge(re, im,
// n, +1), n >= 1, keeping every rotation in `table` (n + 2 doubles,
// overwritten: rotation j at table[2j] (c) and table[2j + 1] (s)), for the
// split into rows (real_split_options::into_rows), which then only reads
// them.
void split_rotations_begin_table(split_rotations *r, int n, double *table);
// Produces one more rotation; false (and nothing done) once all are there.
// It divides on every step (Scale::divide); a caller's loop that runs the
// recurrence beside its own serial work takes the same values.
bool split_rotations_step(split_rotations *r);
// The steps still left, as split_rotations_step takes them, the rotation
// held in registers from step to step instead of going through r.
void split_rotations_finish(split_rotations *r);

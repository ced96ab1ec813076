// The first pass's rotations of fft_pow2 (fft_pow2.h), made ahead of the
// transform by a caller, and the rotation step of the transform's
// recurrences. Defined with the transform, in fft_pow2.cpp.
#pragma once

#include "kernels/unit_scale.h"

// The first pass's rotations, made ahead of the transform. That pass runs a
// serial recurrence of n/4 steps which otherwise bounds it; a caller with
// serial work of its own (a loop of library calls, another recurrence)
// advances this one beside it, a step at a time, and hands the table to
// fft_pow2_with (options.first), whose first pass then only reads it for
// the offsets the table holds and goes on from there with the recurrence. Several
// transforms of one length, either direction, can share one table: the
// values of direction -1 are exactly the conjugates of those of +1.
// A table of `room` doubles holds count = min(n/4, room/2 rounded down to a
// multiple of 8, a vector of AVX-512) offsets: c of offset m at table[m], s
// at table[count + m], direction +1. Lengths that the transform runs
// without such a pass (below its vector code, or not a power of two) take
// no table: count is 0 and step() has nothing to do.
struct fft_later_rotations;  // pass_chains.h

struct fft_first_rotations {
  int n;       // the transform length the table is for
  int count;   // offsets in the table
  int next;    // the next offset to write
  double v, w;  // step versine and step sine of the first pass, direction +1
  // sin(kPi / n), the sine v was made from, which the split of n points
  // takes again as its w (split_steps_for); 0 when count is 0.
  double sine;
  double c, s;  // rotation of offset `next`
  double *table;
  // Null (as begun), or the later passes' recurrences, made ahead for the
  // same transform, which then takes them too when they match its length
  // and direction.
  fft_later_rotations *later;
};

void fft_first_rotations_begin(fft_first_rotations *r, int n, double *table, int room);
// One more rotation into the table; false (and nothing done) once all are
// there. It divides on every step (Scale::divide): it runs beside library
// sines (the chirp-z transform's), where the recurrence bounds nothing.
bool fft_first_rotations_step(fft_first_rotations *r);

// The step of the transform's rotation recurrences: turn (c, s) by the
// pass's step angle, then pull it back onto the unit circle with r ~
// 1/sqrt(c'^2 + s'^2), so the magnitude error does not build up along the
// recurrence (unit_scale.h; S only chooses how long the next step waits).
// Grouped as written, always.
template <Scale S = Scale::skip_unit>
[[gnu::always_inline]] inline void fft_rotate(double *c, double *s, double v, double w) {
  const double cp = (*c - *c * v) - *s * w;
  const double sp = (*s - *s * v) + *c * w;
  unit_scale<S>(cp, sp, c, s);
}

// fft_first_rotations_step inlined, for a loop that advances a local copy
// of the record beside its own work: the copy's rotation then stays in
// registers from step to step instead of going through memory.
template <Scale S = Scale::skip_unit>
[[gnu::always_inline]] inline bool fft_first_rotations_advance(fft_first_rotations *r) {
  if (r->next >= r->count) return false;
  r->table[r->next] = r->c;
  r->table[r->count + r->next] = r->s;
  fft_rotate<S>(&r->c, &r->s, r->v, r->w);
  r->next = r->next + 1;
  return true;
}

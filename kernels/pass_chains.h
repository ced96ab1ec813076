// The rotation recurrences of fft_pow2's passes (fft_pow2.h), one per pass,
// each advanced offset by offset into the table its butterflies read; and
// the record of those of the passes after the first, made ahead by a
// caller beside serial work of its own (fft_later_rotations). The
// transform (fft_pow2.cpp) and a caller's loop that advances the record
// both step them with the functions below, so every value is the
// recurrence's own.
#pragma once

#include "kernels/first_rotations.h"

// Capacity of a transform's factor list (fft_factor).
constexpr int kFftMaxFactors = 33;

// Radix-4 pass, S = L/4 offsets: six arrays of S doubles, c1 s1 c2 s2 c3 s3.
// Offset m holds (c1, s1) after m rotation steps from (1, 0) and the second
// and third powers formed from them. Offset 0 holds (1, 0, 1, 0, 1, 0), by
// which no butterfly multiplies: a sine of exactly 0 keeps the butterfly's
// values as they are.
// Radix-2 pass, S = L/2 offsets: two arrays of S doubles, c and s. Offset m
// in 1 .. S/2 holds the value after m - 1 steps from (1 - v, w); offset S - m
// (when S - m > m) holds the same sine and the negated cosine; offset 0 needs
// no rotation and holds (1, 0), which the butterflies do not use.

// The rotations of a radix-4 pass offset by offset, with the state in
// registers between the steps: only the rotation itself, whose powers are
// formed as it is written, so that the loops that carry the state beside
// their butterflies keep it in registers.
struct recurrence4 {
  double v, w;    // step versine and step sine of the pass
  double c1, s1;  // the rotation of the next offset
};

// The second and third powers of a rotation (c1, s1), formed in this order
// and grouping wherever a pass needs them (one lane or W at a time).
template <class V>
[[gnu::always_inline]] inline void rotation_powers(const V &c1, const V &s1, V *c2, V *s2, V *c3,
                                                   V *s3) {
  *c2 = c1 * c1 - s1 * s1;
  *s2 = (c1 + c1) * s1;
  *c3 = *c2 * c1 - *s2 * s1;
  *s3 = *s2 * c1 + *c2 * s1;
}

// Writes the rotation of the next offset and its powers as entry i of t
// (rows of `row` doubles: c1 s1 c2 s2 c3 s3) and advances the recurrence.
// Returns whether the sine is exactly 0 (offset 0, and any other offset
// where the recurrence lands on 0). The step comes first in the code: the
// processor gives the older of two ready operations the port, and the step
// is the serial one (docs/benchmarks.md, "Why the kernels are shaped so").
template <Scale Sc = Scale::skip_unit>
[[gnu::always_inline]] inline bool recurrence_step(recurrence4 *r, double *t, int row, int i) {
  const double c1 = r->c1, s1 = r->s1;
  fft_rotate<Sc>(&r->c1, &r->s1, r->v, r->w);
  double c2, s2, c3, s3;
  rotation_powers(c1, s1, &c2, &s2, &c3, &s3);
  t[i] = c1;
  t[row + i] = s1;
  t[2 * row + i] = c2;
  t[3 * row + i] = s2;
  t[4 * row + i] = c3;
  t[5 * row + i] = s3;
  return s1 == 0.0;
}

// One pass's recurrence, advanced one offset at a time into its table.
struct pass_chain {
  int factor;     // 4 or 2
  bool powers;    // radix 4: rows c1 s1 c2 s2 c3 s3; else c1 s1 only (a sweep's, made ahead)
  int offsets;    // the table's row length: S, or how many offsets are made ahead
  int next;       // next offset to write
  int end;        // one past the last offset this recurrence produces
  recurrence4 r;  // step and rotation of offset `next`
  double *table;  // 6 S (radix 4), 2 S (radix 2, or no powers) doubles; entry i is offset first + i
  int first;      // offset of table entry 0
};

inline void chain_start(pass_chain *ch, int factor, int offsets, double v, double w,
                        double *table) {
  ch->factor = factor;
  ch->powers = true;
  ch->offsets = offsets;
  ch->table = table;
  ch->first = 0;
  if (factor == 4) {
    ch->next = 0;
    ch->end = offsets;
    ch->r = recurrence4{v, w, 1.0, 0.0};
  } else {
    table[0] = 1.0;  // offset 0: not used
    table[offsets] = 0.0;
    ch->next = 1;
    ch->end = offsets / 2 + 1;
    // Rotation of offset 1: cos and sin of the step angle.
    ch->r = recurrence4{v, w, 1.0 - v, w};
  }
}

// Writes the rotation of offset ch->next and advances the recurrence. The
// steps are those of the pass itself, in its order. Sc as in unit_scale.h.
template <Scale Sc = Scale::skip_unit>
[[gnu::always_inline]] inline void chain_step(pass_chain *ch) {
  const int m = ch->next;
  const int S = ch->offsets;
  if (ch->factor == 4 && ch->powers) {
    recurrence_step<Sc>(&ch->r, ch->table, S, m - ch->first);
  } else if (ch->factor == 4) {
    ch->table[m] = ch->r.c1;
    ch->table[S + m] = ch->r.s1;
    fft_rotate<Sc>(&ch->r.c1, &ch->r.s1, ch->r.v, ch->r.w);
  } else {
    double *t = ch->table;
    t[m] = ch->r.c1;
    t[S + m] = ch->r.s1;
    // Offset S - m turns by half a circle less than offset m: the same sine,
    // the cosine negated. The middle offset S/2 has no partner.
    if (S - m > m) {
      t[S - m] = -ch->r.c1;
      t[S + S - m] = ch->r.s1;
    }
    fft_rotate<Sc>(&ch->r.c1, &ch->r.s1, ch->r.v, ch->r.w);
  }
  ch->next = m + 1;
}

// Fills the tables of several passes at once. Each recurrence is serial, but
// they are independent of each other, so stepping them side by side lets the
// processor overlap their latencies.
inline void chains_run(pass_chain *chains, int count) {
  for (bool active = true; active;) {
    active = false;
    for (int j = 0; j < count; ++j) {
      if (chains[j].next < chains[j].end) {
        chain_step(&chains[j]);
        active = true;
      }
    }
  }
}

// The recurrences of the passes after the first, made ahead of a transform
// of n points in one direction by a caller with serial work of its own:
// their tables then wait for the transform (fft_pow2_with, through
// fft_first_rotations::later). Past the first pass, the passes on groups
// that fit in cache take their tables from the chains of the passes
// `local` onwards, and when pass 1 sweeps the whole array (local > 1), the
// last chain holds its first offsets (c1 and s1 only). The step values of
// every pass after the first are here too, made as the transform would
// make them.
// n is 0 when nothing was made (the caller's room was too small, or the
// transform has no such tables): the transform then makes its own.
struct fft_later_rotations {
  int n;
  bool forward;  // direction >= 0
  int local;     // the first pass on groups in cache
  int count;     // chains in use
  double v[kFftMaxFactors];  // step versine and step sine of pass p (p >= 1)
  double w[kFftMaxFactors];
  pass_chain chains[kFftMaxFactors];
};

// One step of the first of `count` chains that has steps left; false
// (nothing done) once none has.
[[gnu::always_inline]] inline bool chains_step_one(pass_chain *chains, int count) {
  for (int j = 0; j < count; ++j) {
    if (chains[j].next < chains[j].end) {
      chain_step(&chains[j]);
      return true;
    }
  }
  return false;
}

// The steps the chains have left, all together.
inline int chains_steps_left(const pass_chain *chains, int count) {
  int left = 0;
  for (int j = 0; j < count; ++j) left += chains[j].end - chains[j].next;
  return left;
}

// One step of the first chain that has steps left; false (nothing done)
// once none has. One step at a time, not one of each chain: the steps'
// divisions share one divider with the caller's own recurrence.
[[gnu::always_inline]] inline bool fft_later_rotations_advance(fft_later_rotations *r) {
  return chains_step_one(r->chains, r->count);
}

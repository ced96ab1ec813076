// The order of fft_pow2's work: which butterflies (fft_butterflies.h) run
// when, with which rotations, and where the side work's steps go. The
// driver is run_passes, a loop over the plan's passes (fft_plan.h).
//
// What is fixed is each butterfly's arithmetic and the rotation values it
// uses; the order in which butterflies run is free as long as each one
// reads what the previous pass left at its positions. So:
//  - Rotation values come from one serial recurrence per pass (fft_rotate()
//    in first_rotations.h, the passes' chains in pass_chains.h). They are
//    written to tables, each value exactly as the recurrence makes it, and
//    read back; the recurrences of the later passes are advanced in the
//    same loop as the first one's, so their latencies overlap; so are the
//    first rotations of pass 1 when it sweeps the whole array (it has a
//    recurrence step per vector of butterflies, which would bound it).
//    Pass 0's recurrence bounds the whole transform (n/4 dependent steps,
//    a division in each): its vector of butterflies runs one table behind
//    it (first_pass4), so that the butterflies fill the chain's gaps.
//  - A butterfly of offset m only touches positions m + k S inside its
//    group, so the butterflies of neighbouring offsets are independent and
//    run W at a time in vector lanes.
//  - After a pass, each of its groups is a separate problem for the later
//    passes. Groups of at most kLocalLength points run through all their
//    remaining passes while they sit in cache (depth first); larger passes
//    sweep the array offset block by offset block, the next block's
//    rotations made while the current block's butterflies run. On groups in
//    cache, a radix-2 pass and its neighbour run as a pair (pass_pair), and
//    the last two passes together (radix4_tail_pair): the points are loaded
//    once, go through both passes' butterflies in registers, and are stored
//    once.
//  - A caller's split-step recurrence (fft_side_work.h) takes its steps in
//    the shadow of these recurrences and butterflies, its state in
//    registers.
//  - Pass 0's first rotations can come from a table that a caller made
//    ahead (fft_first_rotations), beside serial work of its own; those
//    offsets then wait for no recurrence. The later passes' recurrences can
//    come made ahead with it (fft_later_rotations): then pass 0 waits for
//    none at all, and their sines are not taken again.
// Order of work in run_passes: pass 0 (first_pass4) with the recurrences of
// the passes on short groups beside it, over both sequences when a caller
// gives two; then, one sequence after the other, the other sweeps
// (sweep_pass) and group by group the passes on short groups, in pairs
// where they pair.
// Transforms up to kShortLength points run short_passes instead.
#pragma once

#include "kernels/fft_butterflies.h"
#include "kernels/fft_plan.h"
#include "kernels/fft_side_work.h"
#include "kernels/pass_chains.h"
#include "numeric/vectors.h"

#include <type_traits>

namespace pow2 {

// Offsets [m, m + count) of every group in [base, base + len), groups of L
// points; entry i of the table t (rows of S4 doubles) is offset m + i.
template <bool Forward, class V>
[[gnu::always_inline]] inline void radix4_columns(double *re, double *im, int base, int len,
                                                  int L, int m, int count, const double *t,
                                                  int S4, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S = L / 4;
  // Exact zeros of s1 outside offset 0 do not occur in practice, but the
  // pass decides by the value, so look for them once per range.
  bool zero_first = false, zero_rest = false;
  for (int i = 0; i < count; ++i) {
    if (t[S4 + i] == 0.0) (i < W ? zero_first : zero_rest) = true;
  }
  const int vec_end = count - count % W;
  for (int g0 = base; g0 < base + len; g0 += L) {
    int i = 0;
    if (vec_end > 0) {
      if (zero_first || zero_rest)
        butterfly4<Forward, true, V>(re, im, g0 + m, S, t, S4, 0);
      else
        butterfly4<Forward, false, V>(re, im, g0 + m, S, t, S4, 0);
      i = W;
    }
    if (zero_rest) {
      for (; i < vec_end; i += W) butterfly4<Forward, true, V>(re, im, g0 + m + i, S, t, S4, i);
    } else {
      for (; i < vec_end; i += W) {
        butterfly4<Forward, false, V>(re, im, g0 + m + i, S, t, S4, i);
        side_tick(side);
      }
    }
    for (; i < count; ++i) butterfly4<Forward, true, double>(re, im, g0 + m + i, S, t, S4, i);
  }
}

template <class V>
[[gnu::always_inline]] inline void radix2_columns(double *re, double *im, int base, int len,
                                                  int L, int m, int count, const double *t,
                                                  int S2, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S = L / 2;
  const int vec_end = count - count % W;
  for (int g0 = base; g0 < base + len; g0 += L) {
    int i = 0;
    if (m == 0 && vec_end > 0) {
      butterfly2<true, V>(re, im, g0, S, t, S2, 0, 0);
      i = W;
    }
    for (; i < vec_end; i += W) {
      butterfly2<false, V>(re, im, g0 + m + i, S, t, S2, i, m + i);
      side_tick(side);
    }
    for (; i < count; ++i) butterfly2<true, double>(re, im, g0 + m + i, S, t, S2, i, m + i);
  }
}

// A radix-4 pass on groups of 4 points (S = 1): offset 0 only, so no
// rotation; the groups run side by side, W at a time (unit_butterflies).
template <bool Forward, class V>
[[gnu::always_inline]] inline void radix4_unit_pass(double *re, double *im, int base, int len,
                                                    side_work *side) {
  constexpr int W = kLanes<V>;
  int g = base;
  for (; g + 4 * W <= base + len; g += 4 * W) {
    quad<V> x = load_quad<V>(re + g), y = load_quad<V>(im + g);
    unit_butterflies<Forward, V>(&x, &y);
    store_quad(re + g, x);
    store_quad(im + g, y);
    side_tick(side);
  }
  static const double unit[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // offset 0's rotations
  for (; g < base + len; g += 4) butterfly4<Forward, true, double>(re, im, g, 1, unit, 1, 0);
}

// The last two passes together, on groups of 16 points: the radix-4 pass on
// groups of 16 (S = 4, rotations t) and the pass on groups of 4. A group is
// loaded once as 16 / W vectors, goes through the four butterflies of the
// first pass and the four of the second, and is stored once. Each butterfly
// reads exactly the values the previous pass left at its positions, as when
// the passes run one after the other.
template <bool Forward, class V>
[[gnu::always_inline]] inline void radix4_tail_pair(double *re, double *im, int base, int len,
                                                    const double *t, side_work *side) {
  constexpr int W = kLanes<V>;
  for (int g = base; g < base + len; g += 16) {
    // Vector j holds positions g + jW .. g + jW + W - 1: row k of the first
    // pass (offsets 0..3 at g + 4k) is vectors k * 4/W .. (k + 1) * 4/W - 1.
    quad<V> x[4 / W], y[4 / W];  // x[c]: the vectors of offsets cW .. cW + W - 1
    for (int c = 0; c < 4 / W; ++c) {
      x[c] = {load<V>(re + g + c * W), load<V>(re + g + 4 + c * W), load<V>(re + g + 8 + c * W),
              load<V>(re + g + 12 + c * W)};
      y[c] = {load<V>(im + g + c * W), load<V>(im + g + 4 + c * W), load<V>(im + g + 8 + c * W),
              load<V>(im + g + 12 + c * W)};
      // Select always: offset 0 is in the first vector, and an exact zero
      // anywhere else is found lane by lane as the pass would.
      butterfly4_values<Forward, true, V>(&x[c], &y[c], t, 4, c * W);
    }
    if constexpr (W == 4) {
      // Rows of 4 = one vector each: the groups of 4 are x[0].x0 .. x[0].x3.
      unit_butterflies<Forward, V>(&x[0], &y[0]);
      store_quad(re + g, x[0]);
      store_quad(im + g, y[0]);
    } else {
      // Rows of 4 = two vectors (offsets 0-1 from x[0], 2-3 from x[1]); a
      // quad of the pass on groups of 4 is two rows.
      quad<V> a = {x[0].x0, x[1].x0, x[0].x1, x[1].x1};
      quad<V> b = {y[0].x0, y[1].x0, y[0].x1, y[1].x1};
      unit_butterflies<Forward, V>(&a, &b);
      store_quad(re + g, a);
      store_quad(im + g, b);
      quad<V> c = {x[0].x2, x[1].x2, x[0].x3, x[1].x3};
      quad<V> d = {y[0].x2, y[1].x2, y[0].x3, y[1].x3};
      unit_butterflies<Forward, V>(&c, &d);
      store_quad(re + g + 8, c);
      store_quad(im + g + 8, d);
    }
    // One tick per vector of butterflies, as the passes apart would take.
    for (int k = 0; k < 8 / W; ++k) side_tick(side);
  }
}

// Two consecutive passes together (radix F1, then radix F2, each 2 or 4 but
// not both 4: see kMaxPairDistance) on groups of L1 points, L1 = F1 F2 S2
// with S2 >= W the second pass's distance. For offsets m .. m + W - 1 of the
// second pass, the F1 F2 points m + j S2 of a group (j = F2 k + a) are
// loaded once: the first pass's butterflies are those of offsets m + a S2
// (elements k), the second pass's those of offset m in its sub-groups k
// (elements a); then the points are stored once. Every butterfly gets
// exactly the values the previous pass left at its positions, as when the
// passes run one after the other. zero1, zero2: a radix-4 table holds an
// exact zero sine past offset 0, so every vector takes the per-lane check
// (otherwise only offset 0's does).
template <bool Forward, class V, int F1, int F2>
[[gnu::always_inline]] inline void pass_pair(double *re, double *im, int base, int len, int L1,
                                             const double *t1, bool zero1, const double *t2,
                                             bool zero2, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S2 = L1 / (F1 * F2);
  const int S1 = F2 * S2;
  for (int g = base; g < base + len; g += L1) {
    for (int m = 0; m < S2; m += W) {
      double *r = re + g + m;
      double *i = im + g + m;
      if constexpr (F1 == 4 && F2 == 2) {  // j = 2k + a: a-th rows 2 S2 apart
        quad<V> x0 = load_rows<V>(r, 2 * S2), x1 = load_rows<V>(r + S2, 2 * S2);
        quad<V> y0 = load_rows<V>(i, 2 * S2), y1 = load_rows<V>(i + S2, 2 * S2);
        bf4<Forward, V>(&x0, &y0, t1, S1, m, zero1 || m == 0);
        bf4<Forward, V>(&x1, &y1, t1, S1, m + S2, zero1);
        bf2<V>(&x0.x0, &y0.x0, &x1.x0, &y1.x0, t2, S2, m);
        bf2<V>(&x0.x1, &y0.x1, &x1.x1, &y1.x1, t2, S2, m);
        bf2<V>(&x0.x2, &y0.x2, &x1.x2, &y1.x2, t2, S2, m);
        bf2<V>(&x0.x3, &y0.x3, &x1.x3, &y1.x3, t2, S2, m);
        store_rows(r, 2 * S2, x0);
        store_rows(r + S2, 2 * S2, x1);
        store_rows(i, 2 * S2, y0);
        store_rows(i + S2, 2 * S2, y1);
      } else if constexpr (F1 == 2 && F2 == 4) {  // j = 4k + a: k-th rows S2 apart
        quad<V> x0 = load_rows<V>(r, S2), x1 = load_rows<V>(r + 4 * S2, S2);
        quad<V> y0 = load_rows<V>(i, S2), y1 = load_rows<V>(i + 4 * S2, S2);
        bf2<V>(&x0.x0, &y0.x0, &x1.x0, &y1.x0, t1, S1, m);
        bf2<V>(&x0.x1, &y0.x1, &x1.x1, &y1.x1, t1, S1, m + S2);
        bf2<V>(&x0.x2, &y0.x2, &x1.x2, &y1.x2, t1, S1, m + 2 * S2);
        bf2<V>(&x0.x3, &y0.x3, &x1.x3, &y1.x3, t1, S1, m + 3 * S2);
        bf4<Forward, V>(&x0, &y0, t2, S2, m, zero2 || m == 0);
        bf4<Forward, V>(&x1, &y1, t2, S2, m, zero2 || m == 0);
        store_rows(r, S2, x0);
        store_rows(r + 4 * S2, S2, x1);
        store_rows(i, S2, y0);
        store_rows(i + 4 * S2, S2, y1);
      } else {  // 2 and 2: j = 2k + a
        static_assert(F1 == 2 && F2 == 2);
        V x0 = load<V>(r), x1 = load<V>(r + S2), x2 = load<V>(r + 2 * S2), x3 = load<V>(r + 3 * S2);
        V y0 = load<V>(i), y1 = load<V>(i + S2), y2 = load<V>(i + 2 * S2), y3 = load<V>(i + 3 * S2);
        bf2<V>(&x0, &y0, &x2, &y2, t1, S1, m);
        bf2<V>(&x1, &y1, &x3, &y3, t1, S1, m + S2);
        bf2<V>(&x0, &y0, &x1, &y1, t2, S2, m);
        bf2<V>(&x2, &y2, &x3, &y3, t2, S2, m);
        store(r, x0);
        store(r + S2, x1);
        store(r + 2 * S2, x2);
        store(r + 3 * S2, x3);
        store(i, y0);
        store(i + S2, y1);
        store(i + 2 * S2, y2);
        store(i + 3 * S2, y3);
      }
      // One tick per vector of butterflies, as the passes apart would take.
      for (int k = 0; k < F1 + F2; ++k) side_tick(side);
    }
  }
}

// Largest distance S2 at which two passes run as a pair. The pair's 8 rows
// are S2 apart; at 4 KB (512 doubles) and beyond they all fall into the same
// set of the first-level cache, 16 lines with the imaginary parts, more than
// it holds, so that the pair is slower than the passes apart. Two radix-4
// passes (16 rows, 32 vectors, twice the registers there are) are slower as
// a pair at every distance (docs/benchmarks.md, "Why the kernels are shaped so").
constexpr int kMaxPairDistance = 256;

// Whether a radix-4 table (rows of S4) holds an exact zero sine past offset 0.
inline bool zero_past_first(const double *t, int S4) {
  for (int i = 1; i < S4; ++i)
    if (t[S4 + i] == 0.0) return true;
  return false;
}

// Advances the extra recurrences by one step each, those that have steps
// left, dividing on every step (unit_scale.h), and the split's by one: in
// the shadow of butterflies whose rotations were made ahead
// (given_offsets4).
[[gnu::always_inline]] inline void chains_step_extra(pass_chain *extra, int extras,
                                                    side_work *side) {
  for (int j = 0; j < extras; ++j)
    if (extra[j].next < extra[j].end) chain_step<Scale::divide>(&extra[j]);
  side_step(side);
}

// The rotations of the next Count offsets (an even number) into t (rows of
// Count); whether one of their sines is exactly 0. With Extras, the split's
// recurrence takes one step per step, and the later passes' recurrences one
// step of one of them per two steps, the first that has steps left. One
// step of each of them per step, as given_offsets4 takes them, made whole
// calls of 2^10 to 2^16 points 3-11 % slower (even at 2^18 and 2^20): each
// of these recurrences has a branch that goes the other way about one step
// in seven (unit_scale.h), and the more of them there are at a step, the
// more often the processor throws its work away.
template <int Count, bool Extras>
[[gnu::always_inline]] inline bool pass_rotations(recurrence4 *state, double *t, pass_chain *extra,
                                                  int extras, side_work *side) {
  static_assert(Count % 2 == 0);
  recurrence4 r = *state;
  bool zero = false;
  for (int j = 0; j < Count; ++j) {
    zero = recurrence_step(&r, t, Count, j) || zero;
    if (Extras) {
      if (j % 2 == 1) (void)chains_step_one(extra, extras);
      side_step(side);
    }
  }
  *state = r;
  return zero;
}

// Rotations made ahead, c1 = c[i] and s1 = s[i] for i < count (s negated
// when `negate`: the values of direction -1 from a table of +1), as rows of
// `row` doubles in t (c1 s1 c2 s2 c3 s3), with their powers formed lane by
// lane as recurrence_step forms them; whether one of the sines is exactly 0.
template <class V>
[[gnu::always_inline]] inline bool rows_with_powers(const double *c, const double *s, bool negate,
                                                    double *t, int row, int count) {
  constexpr int W = kLanes<V>;
  for (int i = 0; i < count; i += W) {
    const V c1 = load<V>(c + i);
    const V s1 = negate ? -load<V>(s + i) : load<V>(s + i);
    V c2, s2, c3, s3;
    rotation_powers(c1, s1, &c2, &s2, &c3, &s3);
    store(t + i, c1);
    store(t + row + i, s1);
    store(t + 2 * row + i, c2);
    store(t + 3 * row + i, s2);
    store(t + 4 * row + i, c3);
    store(t + 5 * row + i, s3);
  }
  bool zero = false;
  for (int i = 0; i < count; ++i) zero = zero || t[row + i] == 0.0;
  return zero;
}

// Entries [from, from + count) of a table made ahead (a chain without
// powers: c1 at a[m], s1 at a[K + m]) as rows of B in t, with their powers.
template <class V>
[[gnu::always_inline]] inline bool rotations_made_ahead(const pass_chain &ahead, int from,
                                                        double *t, int B, int count) {
  return rows_with_powers<V>(ahead.table + from, ahead.table + ahead.offsets + from, false, t, B,
                             count);
}

// One pass over the whole array, offset block by offset block: the block's
// butterflies in every group, from the block's table of rotations (radix 4:
// filled while the previous block's butterflies ran, or from `ahead`, the
// pass's first rotations made in pass 0's shadow; null if none).
template <bool Forward, class V>
[[gnu::always_inline]] inline void sweep_pass(double *re, double *im, int n, int L, int f,
                                              double v, double w, const pass_chain *ahead,
                                              side_work *side) {
  const int S = L / f;
  const int B = kBlockOffsets;
  alignas(32) double table[2][kBlockTableDoubles];
  if (f == 4) {
    // Two block tables take turns: while the butterflies of one block run,
    // the recurrence fills the next block's table, one step per vector of
    // butterflies, so that its latency hides behind them. Blocks made
    // ahead wait for no recurrence. The split's steps take one per vector
    // throughout: the later sweeps have several vectors per step of their
    // own recurrence and wait for memory, so their vectors carry the
    // split's steps at less cost than the passes on short groups would
    // (docs/benchmarks.md, "Why the kernels are shaped so"). Made-ahead counts are multiples of B.
    constexpr int W = kLanes<V>;
    const int K = ahead != nullptr ? ahead->end : 0;  // offsets made ahead
    recurrence4 r{v, w, 1.0, 0.0};
    if (K > 0) {  // the recurrence goes on from offset K
      r.c1 = ahead->r.c1;
      r.s1 = ahead->r.s1;
    }
    bool zero[2] = {false, false};
    const int first = S < B ? S : B;
    if (K > 0) {
      zero[0] = rotations_made_ahead<V>(*ahead, 0, table[0], B, first);
    } else {
      for (int i = 0; i < first; ++i) {
        zero[0] = recurrence_step(&r, table[0], B, i) || zero[0];
        side_step(side);
      }
    }
    for (int m0 = 0, k = 0; m0 < S; m0 += B, k ^= 1) {
      const int count = S - m0 < B ? S - m0 : B;  // a multiple of W: S >= 512
      const int next = S - m0 - count < B ? S - m0 - count : B;
      double *t = table[k];
      double *nt = table[k ^ 1];
      const bool next_ahead = m0 + count < K;
      recurrence4 state = r;
      bool next_zero = false;
      int made = 0;  // entries of the next table made so far
      if (next_ahead) {
        next_zero = rotations_made_ahead<V>(*ahead, m0 + count, nt, B, next);
        made = next;
      }
      for (int g0 = m0; g0 < n; g0 += L) {
        for (int i = 0; i < count; i += W) {
          if (zero[k])
            butterfly4<Forward, true, V>(re, im, g0 + i, S, t, B, i);
          else
            butterfly4<Forward, false, V>(re, im, g0 + i, S, t, B, i);
          if (made < next) {
            next_zero = recurrence_step(&state, nt, B, made) || next_zero;
            ++made;
          }
          side_step(side);
        }
      }
      for (; made < next; ++made) {
        next_zero = recurrence_step(&state, nt, B, made) || next_zero;
        side_step(side);
      }
      r = state;
      zero[k ^ 1] = next_zero;
    }
    return;
  }
  // Radix 2: offsets m in [m0, m0 + count) of [0, S/2] and their partners
  // S - m. The block table holds the offsets m0 .. m0 + count - 1 in its
  // first half and, mirrored, the partner offsets in its second half.
  double *fwd = table[0];          // c: fwd[0 .. B), s: fwd[B .. 2B)
  double *mir = table[0] + 2 * B;  // partners, increasing offset
  double c1 = 1.0 - v;          // rotation of offset 1
  double s1 = w;
  for (int m0 = 0; m0 <= S / 2; m0 += B) {
    const int count = S / 2 + 1 - m0 < B ? S / 2 + 1 - m0 : B;
    // Offsets m in [lo, hi] of this block have a partner S - m > m; the
    // partners run in increasing order, entry j being offset S - hi + j.
    const int lo = m0 > 1 ? m0 : 1;
    const int hi = m0 + count - 1 < (S - 1) / 2 ? m0 + count - 1 : (S - 1) / 2;
    for (int m = m0; m < m0 + count; ++m) {
      if (m == 0) {  // no rotation: not used
        fwd[0] = 1.0;
        fwd[B] = 0.0;
        continue;
      }
      fwd[m - m0] = c1;
      fwd[B + m - m0] = s1;
      if (m <= hi) {
        mir[hi - m] = -c1;
        mir[B + hi - m] = s1;
      }
      fft_rotate(&c1, &s1, v, w);
      side_step(side);
    }
    radix2_columns<V>(re, im, 0, n, L, m0, count, fwd, B, side);
    if (hi >= lo) radix2_columns<V>(re, im, 0, n, L, S - hi, hi - lo + 1, mir, B, side);
  }
}

// Pass 0 when it is radix 4 (always, past kShortLength points): a single
// group of n points, S = n/4 offsets, and a serial recurrence of S steps
// that bounds the whole pass. The recurrence stays in registers and writes
// the rotations of W neighbouring offsets into a small table (rows of W
// doubles: c1 s1 c2 s2 c3 s3); the vector of butterflies at those offsets
// runs one table later, after the next W steps have been issued, so that
// the steps are the older work and the processor gives them the ports
// first: the butterflies fill the gaps of the chain's latency instead of
// delaying it. Two tables take turns. The later passes' recurrences
// (extra) and the split's take their steps beside this one while they have
// steps left (pass_rotations).
//
// When a caller made the first offsets' rotations ahead (options.first),
// those offsets come first and only read them: c1 and s1 from the table
// (s1 negated for direction -1, which gives exactly the values that
// direction's recurrence makes), the powers formed from them as
// recurrence_step forms them, lane by lane; one step of the other
// recurrences per vector. The recurrence then goes on from the rotation
// the caller's recurrence reached.
//
// The offsets the recurrence makes run in vectors C, those made ahead in V.
// With AVX-512 (V of 8 lanes) a single sequence's recurrence runs with
// AVX2's vectors of 4: tables of 4 offsets instead of 8, so the butterflies
// follow the chain in smaller steps. Whole calls were 3-5 % faster from
// 4096 to 2^20 points and at the odd length 100001, and even below 4096
// (docs/benchmarks.md, "Why the kernels are shaped so"). With a second
// sequence pass 0 has twice the butterflies per step and keeps V.

// The first pass's butterflies at offsets m .. m + W - 1, from the table t
// (rows of W): the sequence's, then the second sequence's from the same
// rotations when there is one.
template <bool Forward, class V>
[[gnu::always_inline]] inline void first_butterflies4(const double *pairs, double *re, double *im,
                                                      const fft_arrays &second, int m, int S,
                                                      const double *t, bool zero) {
  constexpr int W = kLanes<V>;
  if (zero) {
    butterfly4_first<Forward, true, V>(pairs, re, im, m, S, t, W, 0);
    if (second.re != nullptr) butterfly4<Forward, true, V>(second.re, second.im, m, S, t, W, 0);
  } else {
    butterfly4_first<Forward, false, V>(pairs, re, im, m, S, t, W, 0);
    if (second.re != nullptr) butterfly4<Forward, false, V>(second.re, second.im, m, S, t, W, 0);
  }
}

template <bool Forward, class V>
[[gnu::always_inline]] inline void given_offsets4(const double *pairs, double *re, double *im,
                                                  const fft_arrays &second, int n,
                                                  const fft_first_rotations &given,
                                                  pass_chain *extra, int extras, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S = n / 4;
  const double *tc = given.table;
  const double *ts = given.table + given.count;
  alignas(32) double t[6 * W];
  for (int m = 0; m < given.count; m += W) {
    const bool zero = rows_with_powers<V>(tc + m, ts + m, !Forward, t, W, W);
    first_butterflies4<Forward, V>(pairs, re, im, second, m, S, t, zero);
    // No chain of pass 0's own here: the butterflies bound this loop, and a
    // mispredicted branch would throw them away (chirp-z lengths, whose
    // first pass is all made ahead, are slower with it).
    chains_step_extra(extra, extras, side);
  }
}

template <bool Forward, class V, class C>
[[gnu::always_inline]] inline void first_pass4(const double *pairs, double *re, double *im,
                                               const fft_arrays &second, int n, double v,
                                               double w, const fft_first_rotations *given,
                                               pass_chain *extra, int extras, side_work *side) {
  constexpr int W = kLanes<C>;
  const int S = n / 4;  // a multiple of W
  recurrence4 r{v, w, 1.0, 0.0};
  int m = 0;  // the first offset the recurrence makes
  if (given != nullptr) {
    given_offsets4<Forward, V>(pairs, re, im, second, n, *given, extra, extras, side);
    m = given->count;
    if (m >= S) return;
    r.c1 = given->c;
    r.s1 = Forward ? given->s : -given->s;
  }
  // Offsets during which the extra recurrences (or the split's) still run.
  const int later_left = 2 * chains_steps_left(extra, extras);
  int busy = side->left > later_left ? side->left : later_left;
  busy = m + busy < S ? m + busy : S;
  alignas(32) double t[2][6 * W];
  bool zero[2];
  zero[0] = pass_rotations<W, true>(&r, t[0], extra, extras, side);
  for (int k = 0; m < S; m += W, k ^= 1) {  // k: the table of offsets m
    if (m + W < busy)
      zero[k ^ 1] = pass_rotations<W, true>(&r, t[k ^ 1], extra, extras, side);
    else if (m + W < S)
      zero[k ^ 1] = pass_rotations<W, false>(&r, t[k ^ 1], extra, extras, side);
    first_butterflies4<Forward, C>(pairs, re, im, second, m, S, t[k], zero[k]);
  }
}

// The passes after pass 0 on one sequence, their tables complete: the
// sweeps (pass 1's first offsets from `ahead`, or null), then group by
// group the passes from `local` on, whose tables table_of holds.
template <bool Forward, class V>
[[gnu::always_inline]] inline void later_passes(double *re, double *im, int n,
                                                const pass_plan &plan, int local,
                                                const pass_chain *ahead,
                                                const double *const *table_of, side_work *side) {
  for (int p = 1; p < local; ++p)
    sweep_pass<Forward, V>(re, im, n, plan.length[p], plan.factor[p], plan.v[p], plan.w[p],
                           p == 1 ? ahead : nullptr, side);
  if (local >= plan.count) return;

  constexpr int W = kLanes<V>;
  // The unit pass and the tail pair are written for at most 4 lanes: with
  // AVX-512 they take AVX2's vectors, whose lanes compute the same. From
  // kWideLength points on, where AVX-512 is taken, every other pass has a
  // distance of at least 16 (the factor lists end in three 4s), so whole
  // vectors of 8; a shorter distance would run lane by lane, in the scalar
  // loops, with the same bits.
  using N = std::conditional_t<(W > 4), vec4, V>;
  // Several groups at a time when they are short, so that the passes on
  // tiny groups still have whole vectors of work per call.
  int group = plan.length[local];
  while (group < kLocalLength && group < n) group += group;
  // The split's steps still left are spread evenly over the vectors of
  // butterflies below (about n / (f W) per pass), in pairs where there are
  // more than half as many steps as vectors.
  if (side->left > 0) {
    int vectors = 0;
    for (int p = local; p < plan.count; ++p) vectors += n / (plan.factor[p] * W);
    side->pair = 2 * side->left > vectors;
    const int per_tick = side->pair ? 2 : 1;
    side->every = per_tick * vectors / side->left > 1 ? per_tick * vectors / side->left : 1;
    side->countdown = side->every;
  }
  // The last two passes (groups of 16 and of 4) run together.
  const int last = plan.count - 1;
  const bool tail_pair = last - 1 >= local && plan.length[last - 1] == 16 && plan.factor[last] == 4;
  const int separate = tail_pair ? last - 1 : plan.count;
  // Passes in pairs where the second one's distance fills a vector and is
  // at most kMaxPairDistance; two radix-4 passes stay apart (see there).
  bool zero[kMaxFactors];
  for (int p = local; p < plan.count; ++p)
    zero[p] = plan.factor[p] == 4 && zero_past_first(table_of[p], plan.length[p] / 4);
  for (int base = 0; base < n; base += group) {
    for (int p = local; p < separate; ++p) {
      const int L = plan.length[p];
      const int f = plan.factor[p];
      const int S = L / f;
      const int S2 = p + 1 < separate ? plan.length[p + 1] / plan.factor[p + 1] : 0;
      if (S2 >= W && S2 <= kMaxPairDistance && (f == 2 || plan.factor[p + 1] == 2)) {
        const int f2 = plan.factor[p + 1];
        const double *t1 = table_of[p], *t2 = table_of[p + 1];
        if (f == 4 && f2 == 2)
          pass_pair<Forward, V, 4, 2>(re, im, base, group, L, t1, zero[p], t2, zero[p + 1], side);
        else if (f == 2 && f2 == 4)
          pass_pair<Forward, V, 2, 4>(re, im, base, group, L, t1, zero[p], t2, zero[p + 1], side);
        else
          pass_pair<Forward, V, 2, 2>(re, im, base, group, L, t1, zero[p], t2, zero[p + 1], side);
        ++p;
        continue;
      }
      if (f == 4 && S == 1)
        radix4_unit_pass<Forward, N>(re, im, base, group, side);
      else if (f == 4)
        radix4_columns<Forward, V>(re, im, base, group, L, 0, S, table_of[p], S, side);
      else
        radix2_columns<V>(re, im, base, group, L, 0, S, table_of[p], S, side);
    }
    if (tail_pair) radix4_tail_pair<Forward, N>(re, im, base, group, table_of[last - 1], side);
  }
}

// The passes in order. Pass 0, and every pass on groups longer than
// kLocalLength, sweeps the whole array. The passes after those work on
// groups that fit in cache: their tables are filled while pass 0's
// recurrence runs, and each group then goes through all of them at once.
// With a second sequence, pass 0 runs the butterflies of both from its one
// recurrence, and the later passes run for each in turn from the same
// tables: every rotation a butterfly reads is the value it reads when the
// sequence runs alone.
template <bool Forward, class V>
[[gnu::always_inline]] inline void run_passes(double *re, double *im, int n,
                                              const pass_plan &plan, side_work *side) {
  // The later passes' recurrences: a caller's, made ahead, or our own.
  double tables[kLocalTableDoubles];
  alignas(32) double ahead_table[2 * kAheadOffsets];
  fft_later_rotations own;
  fft_later_rotations *later = plan.later;
  if (later == nullptr) {
    start_later(plan, Forward, tables, ahead_table, &own);
    later = &own;
  }
  const int local = later->local;
  pass_chain *chains = later->chains;
  const int extras = later->count;
  const pass_chain *ahead = local > 1 ? &chains[extras - 1] : nullptr;
  const double *table_of[kMaxFactors];
  for (int p = local; p < plan.count; ++p) table_of[p] = chains[p - local].table;

  // Past kShortLength points n is a multiple of 16, so pass 0 is radix 4.
  // Its recurrence's offsets in AVX2's vectors where V is wider, for a
  // single sequence (see first_pass4).
  using C = std::conditional_t<(kLanes<V> > 4), vec4, V>;
  if (plan.second.re == nullptr)
    first_pass4<Forward, V, C>(plan.pairs, re, im, plan.second, n, plan.v[0], plan.w[0],
                               plan.first, chains, extras, side);
  else
    first_pass4<Forward, V, V>(plan.pairs, re, im, plan.second, n, plan.v[0], plan.w[0],
                               plan.first, chains, extras, side);
  chains_run(chains, extras);  // whatever pass 0 did not cover
  const fft_arrays sequences[2] = {{re, im}, plan.second};
  for (const fft_arrays &x : sequences) {
    if (x.re != nullptr)
      later_passes<Forward, V>(x.re, x.im, n, plan, local, ahead, table_of, side);
  }
}

template <bool Forward>
void short_passes(double *re, double *im, int n, const pass_plan &plan, side_work *side) {
  for (int p = 0; p < plan.count; ++p) {
    const int L = plan.length[p];
    const double v = plan.v[p], w = plan.w[p];
    if (plan.factor[p] == 4) {
      const int S = L / 4;
      double t[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // c1 s1 c2 s2 c3 s3 of offset m
      for (int m = 0; m < S; ++m) {
        for (int g = m; g < n; g += L) butterfly4<Forward, true, double>(re, im, g, S, t, 1, 0);
        fft_rotate(&t[0], &t[1], v, w);
        rotation_powers(t[0], t[1], &t[2], &t[3], &t[4], &t[5]);
        side_step(side);
      }
    } else {
      const int S = L / 2;
      const double unit[2] = {1.0, 0.0};  // offset 0: not used
      for (int g = 0; g < n; g += L) butterfly2<true, double>(re, im, g, S, unit, 1, 0, 0);
      double c1 = 1.0 - v, s1 = w;  // rotation of offset 1
      for (int m = 1; m <= S - m; ++m) {
        const double t[2] = {c1, s1};
        for (int g = m; g < n; g += L) butterfly2<false, double>(re, im, g, S, t, 1, 0, m);
        if (S - m > m) {  // offset S - m: the same sine, the cosine negated
          const double u[2] = {-c1, s1};
          for (int g = S - m; g < n; g += L) butterfly2<false, double>(re, im, g, S, u, 1, 0, S - m);
        }
        fft_rotate(&c1, &s1, v, w);
        side_step(side);
      }
    }
  }
}

}  // namespace pow2

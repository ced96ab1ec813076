// In-place radix-4/radix-2 complex FFT (Singleton's mixed-radix scheme,
// factors 4 and 2 only). Contract in fft_pow2.h.
//
// Glossary: n length; L the length of the groups a pass works on (the span
// before the pass); S = L/f the distance between the elements of one
// butterfly; offset m in [0, S) the position of a butterfly inside its group;
// (c1, s1) the rotation of offset m; v, w the step versine 2 sin^2(theta) and
// step sine sin(2 theta) of the pass, theta = +-pi/L; W the vector width.
//
// Accuracy: relative RMS error about 0.3 log2(n) ulps up to 4096 points.
// Beyond that the rotation recurrence dominates: rounding of the step and of
// the magnitude correction repeats with the same sign while the rotation
// turns slowly, so a pass of span L drifts about L/1000 ulps (2e-14 relative
// at 2^16, 2.3e-13 at 2^20, 5e-10 at 2^28).
//
// The arithmetic is fixed operation by operation: every sum and product below
// is grouped as written and must stay so (no regrouping, no fused
// multiply-add; built with -ffp-contract=off), so that the bits depend only
// on these operations and the C library's sine.
//
// Work order. What is fixed is each butterfly's arithmetic and the rotation
// values it uses; the order in which butterflies run is free as long as each
// one reads what the previous pass left at its positions. So:
//  - Rotation values come from one serial recurrence per pass (fft_rotate()
//    in first_rotations.h, the passes' chains in pass_chains.h). They are
//    written to tables, each value exactly
//    as the recurrence makes it, and read back; the recurrences of the later
//    passes are advanced in the same loop as the first one's, so their
//    latencies overlap; so are the first rotations of pass 1 when it sweeps
//    the whole array (it has a recurrence step per vector of butterflies,
//    which would bound it). Pass 0's recurrence bounds the whole transform
//    (n/4 dependent steps, a division in each): its vector of butterflies
//    runs one table behind it (first_pass4), so that the butterflies fill
//    the chain's gaps.
//  - A butterfly of offset m only touches positions m + k S inside its
//    group, so the butterflies of neighbouring offsets are independent and
//    run W at a time in vector lanes (SSE2, or AVX2 where the CPU has it;
//    never FMA). A lane does exactly the scalar operations: IEEE add, sub
//    and mul round the same in a vector lane as in a scalar register.
//  - After a pass, each of its groups is a separate problem for the later
//    passes. Groups of at most kLocalLength points run through all their
//    remaining passes while they sit in cache (depth first); larger passes
//    sweep the array offset block by offset block, the next block's
//    rotations made while the current block's butterflies run. On groups in
//    cache, a radix-2 pass and its neighbour run as a pair (pass_pair), and
//    the last two passes together (radix4_tail_pair): the points are loaded
//    once, go through both passes' butterflies in registers, and are stored
//    once.
//  - The digit reversal is a fixed permutation (digit_reversal.cpp); it is
//    applied tile by tile instead of along the index order. Moving a value
//    never changes it.
//  - fft_pow2_beside also advances the split step's rotation recurrence
//    (split_rotations.h) in the shadow of these recurrences and butterflies,
//    its state in registers (side_work).
//  - fft_pow2_given takes pass 0's first rotations from a table that a
//    caller made ahead (fft_first_rotations), beside serial work of its own;
//    those offsets then wait for no recurrence. The later passes'
//    recurrences can come made ahead with it (fft_later_rotations): then
//    pass 0 waits for none at all, and their sines are not taken again.
// Order of work in run_passes: pass 0 (first_pass4) with the recurrences of
// the passes on short groups beside it; the other sweeps (sweep_pass); then
// group by group the passes on short groups, in pairs where they pair. Then
// the digit reversal.
// Stack: the tables of the passes on short groups (16 KB), pass 1's
// rotations made ahead (32 KB), two block tables of a sweep (12 KB) and small
// records while the passes run (66 KB in all), under 1 KB while the
// reordering runs; about 76 KB for a whole "FFT" or "IFFT" call, within the
// module's 128 KB (tests/module/stack_use_test.cpp measures it). No heap,
// nothing kept between calls.
#include "kernels/fft_pow2.h"
#include "kernels/digit_reversal.h"
#include "kernels/pass_chains.h"
#include "numeric/constants.h"
#include "numeric/vectors.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxFactors = kFftMaxFactors;  // capacity of the factor list

constexpr int kOk = 0;
constexpr int kTooShort = 1;      // n < 2
constexpr int kNotPowerOf2 = -1;  // the factoring failed

// Groups of at most this many points run all their remaining passes in one
// go (several such groups at a time when they are shorter). The rotation
// tables of those passes live on the stack of the call: 6 S doubles for a
// radix-4 pass (S = L/4) and 2 S for a radix-2 pass (S = L/2), at most
// 2 kLocalLength doubles for all of them together, since each pass's group
// is at most half of the previous one's. 1024 points (16 KB) sit in the
// first-level cache with their tables; since the sweeps overlap their
// recurrence with their butterflies, longer groups (2048, 4096) were slower
// from 2^15 to 2^18 points and no faster elsewhere.
constexpr int kLocalLength = 1024;
constexpr int kLocalTableDoubles = 2 * kLocalLength;
// Offsets per block when a pass on longer groups sweeps the whole array (two
// block tables of 6 kBlockOffsets doubles take turns, 12 KB).
constexpr int kBlockOffsets = 128;
constexpr int kBlockTableDoubles = 6 * kBlockOffsets;
// Rotations of pass 1 made in pass 0's shadow when pass 1 sweeps: c1 and
// s1 of this many offsets at most (32 KB), a multiple of kBlockOffsets.
constexpr int kAheadOffsets = 2048;
static_assert(kAheadOffsets % kBlockOffsets == 0);

// Appends f to the factor list; false when that would make a 34th entry.
bool append_factor(int32_t factors[kMaxFactors], int *count, int32_t f) {
  if (*count >= kMaxFactors) return false;
  factors[(*count)++] = f;
  return true;
}


// The split's recurrence run beside ours (fft_pow2_beside); empty for
// fft_pow2. Its state is copied here from the caller's split_rotations and
// back at the end, and run_passes_* work on a local copy, which the
// compiler can keep in registers: a step then costs the recurrence's own
// latency (about 10 ns), while one whose rotation goes through memory to
// the next step costs 12. In the passes on short groups the butterflies
// need nearly every vector register, and the compiler may keep the
// rotation on the stack between ticks; where the steps are dense, a tick
// takes two (pair), so that half of them read the rotation straight from
// the step before.
struct side_work {
  double c, s;    // the rotation of index `done`
  double v, w;    // the recurrence's step versine and step sine
  double *table;  // rotation j at table[2j], table[2j + 1]
  int done;       // rotations made so far
  int left;       // steps not yet taken
  int every;      // inside the butterfly loops: one tick per `every` vectors
  int countdown;  // vectors until the next tick there
  bool pair;      // a tick takes two steps
};

// The split's state as the side work of a transform, or none for null.
side_work side_work_from(const split_rotations *split) {
  side_work side{1.0, 0.0, 0.0, 0.0, nullptr, 0, 0, 1 << 30, 1 << 30, false};
  // A recurrence that keeps checkpoints instead of a table is the caller's alone.
  if (split == nullptr || split->table == nullptr) return side;
  side.c = split->c;
  side.s = split->s;
  side.v = split->v;
  side.w = split->w;
  side.table = split->table;
  side.done = split->done;
  side.left = split->steps - split->done;
  return side;
}

// The side work's progress back into the caller's record, which then goes
// on exactly where split_rotations_step would have taken it.
void side_work_to(const side_work &side, split_rotations *split) {
  if (side.table == nullptr) return;
  split->c = side.c;
  split->s = side.s;
  split->done = side.done;
}

// One step of the split's recurrence, as split_rotations_step takes it.
[[gnu::always_inline]] inline void side_step(side_work *side) {
  if (side->left > 0) {
    split_table_step(side->table, side->done, &side->c, &side->s, side->v, side->w);
    ++side->done;
    --side->left;
  }
}

// Called once per vector of butterflies: spreads the steps thinly enough
// that their latency hides behind the butterflies' work.
[[gnu::always_inline]] inline void side_tick(side_work *side) {
  if (side->left > 0 && --side->countdown <= 0) {
    side_step(side);
    if (side->pair) side_step(side);
    side->countdown = side->every;
  }
}

// ---- butterflies ------------------------------------------------------------
//
// V is double (one offset) or a vector of W doubles (W neighbouring offsets).
// The same expressions serve both; a lane computes exactly what the scalar
// code computes for its offset.


// Lane numbers 0, 1, 2, 3 as doubles, to find offset 0 inside a vector.
constexpr double kLaneIndex[4] = {0.0, 1.0, 2.0, 3.0};

// Four vectors: the four elements of a radix-4 butterfly, or four rows.
template <class V> struct quad {
  V x0, x1, x2, x3;
};

// Radix-4 butterfly on the values x (real parts) and y (imaginary parts),
// in place, with the rotations t[i], t[S4 + i], ... (S4: the table's row
// length). Where s1 is exactly 0 (offset 0) the results are kept without
// multiplying, as the pass always did; Select says whether this vector can
// hold such an offset.
template <bool Forward, bool Select, class V>
[[gnu::always_inline]] inline void butterfly4_values(quad<V> *x, quad<V> *y, const double *t,
                                                     int S4, int i) {
  const V r0 = x->x0, r1 = x->x1, r2 = x->x2, r3 = x->x3;
  const V i0 = y->x0, i1 = y->x1, i2 = y->x2, i3 = y->x3;
  const V ra = r0 + r2, rb = r0 - r2, rc = r1 + r3, rd = r1 - r3;
  const V ia = i0 + i2, ib = i0 - i2, ic = i1 + i3, id = i1 - i3;
  x->x0 = ra + rc;
  y->x0 = ia + ic;
  const V x2 = ra - rc;
  const V y2 = ia - ic;
  V x1, y1, x3, y3;
  if (Forward) {  // quarter turn +i
    x1 = rb - id;
    y1 = ib + rd;
    x3 = rb + id;
    y3 = ib - rd;
  } else {  // quarter turn -i
    x1 = rb + id;
    y1 = ib - rd;
    x3 = rb - id;
    y3 = ib + rd;
  }
  const V c1 = load<V>(t + i), s1 = load<V>(t + S4 + i);
  const V c2 = load<V>(t + 2 * S4 + i), s2 = load<V>(t + 3 * S4 + i);
  const V c3 = load<V>(t + 4 * S4 + i), s3 = load<V>(t + 5 * S4 + i);
  V o1r = x1 * c1 - y1 * s1, o1i = x1 * s1 + y1 * c1;
  V o2r = x2 * c2 - y2 * s2, o2i = x2 * s2 + y2 * c2;
  V o3r = x3 * c3 - y3 * s3, o3i = x3 * s3 + y3 * c3;
  if constexpr (Select && kLanes<V> == 1) {
    if (s1 == 0.0) {  // offset 0: the rotations are all 1, no multiplying
      o1r = x1;
      o1i = y1;
      o2r = x2;
      o2i = y2;
      o3r = x3;
      o3i = y3;
    }
  } else if constexpr (Select) {
    const auto plain = s1 == 0.0;
    o1r = plain ? x1 : o1r;
    o1i = plain ? y1 : o1i;
    o2r = plain ? x2 : o2r;
    o2i = plain ? y2 : o2i;
    o3r = plain ? x3 : o3r;
    o3i = plain ? y3 : o3i;
  }
  x->x1 = o1r;
  y->x1 = o1i;
  x->x2 = o2r;
  y->x2 = o2i;
  x->x3 = o3r;
  y->x3 = o3i;
}

// The butterfly's results into positions g, g + S, g + 2S, g + 3S.
template <class V>
[[gnu::always_inline]] inline void store_quad(double *re, double *im, int g, int S,
                                              const quad<V> &x, const quad<V> &y) {
  store(re + g, x.x0);
  store(im + g, y.x0);
  store(re + g + S, x.x1);
  store(im + g + S, y.x1);
  store(re + g + 2 * S, x.x2);
  store(im + g + 2 * S, y.x2);
  store(re + g + 3 * S, x.x3);
  store(im + g + 3 * S, y.x3);
}

// The same butterfly at positions g, g + S, g + 2S, g + 3S of the arrays.
template <bool Forward, bool Select, class V>
[[gnu::always_inline]] inline void butterfly4(double *re, double *im, int g, int S,
                                              const double *t, int S4, int i) {
  quad<V> x = {load<V>(re + g), load<V>(re + g + S), load<V>(re + g + 2 * S),
               load<V>(re + g + 3 * S)};
  quad<V> y = {load<V>(im + g), load<V>(im + g + S), load<V>(im + g + 2 * S),
               load<V>(im + g + 3 * S)};
  butterfly4_values<Forward, Select, V>(&x, &y, t, S4, i);
  store_quad(re, im, g, S, x, y);
}

// The first pass's butterfly: its input from `pairs` (position p at
// pairs[2p], pairs[2p + 1]) when the caller gave its sequence that way,
// else from the arrays; its results into the arrays.
template <bool Forward, bool Select, class V>
[[gnu::always_inline]] inline void butterfly4_first(const double *pairs, double *re, double *im,
                                                    int g, int S, const double *t, int S4,
                                                    int i) {
  if (pairs == nullptr) {
    butterfly4<Forward, Select, V>(re, im, g, S, t, S4, i);
    return;
  }
  quad<V> x, y;
  load_pairs<V>(pairs + 2 * g, &x.x0, &y.x0);
  load_pairs<V>(pairs + 2 * (g + S), &x.x1, &y.x1);
  load_pairs<V>(pairs + 2 * (g + 2 * S), &x.x2, &y.x2);
  load_pairs<V>(pairs + 2 * (g + 3 * S), &x.x3, &y.x3);
  butterfly4_values<Forward, Select, V>(&x, &y, t, S4, i);
  store_quad(re, im, g, S, x, y);
}

// Radix-2 butterfly on the values (x0, y0), (x1, y1), in place, with the
// rotation (t[i], t[S2 + i]). The difference is rotated, the sum stays in
// place; offset 0 (lane offset `m` = 0, only when Select) keeps the
// difference as it is.
template <bool Select, class V>
[[gnu::always_inline]] inline void butterfly2_values(V *x0, V *y0, V *x1, V *y1, const double *t,
                                                     int S2, int i, int m) {
  const V r0 = *x0, r1 = *x1;
  const V i0 = *y0, i1 = *y1;
  const V x = r0 - r1;
  const V y = i0 - i1;
  *x0 = r0 + r1;
  *y0 = i0 + i1;
  const V c = load<V>(t + i), s = load<V>(t + S2 + i);
  V outr = c * x - s * y, outi = s * x + c * y;
  if (Select) {
    const V lane = load<V>(kLaneIndex) + static_cast<double>(m);
    const auto plain = lane == 0.0;
    outr = plain ? x : outr;
    outi = plain ? y : outi;
  }
  *x1 = outr;
  *y1 = outi;
}

// The same butterfly at positions g, g + S of the arrays.
template <bool Select, class V>
[[gnu::always_inline]] inline void butterfly2(double *re, double *im, int g, int S,
                                              const double *t, int S2, int i, int m) {
  V x0 = load<V>(re + g), x1 = load<V>(re + g + S);
  V y0 = load<V>(im + g), y1 = load<V>(im + g + S);
  butterfly2_values<Select, V>(&x0, &y0, &x1, &y1, t, S2, i, m);
  store(re + g, x0);
  store(im + g, y0);
  store(re + g + S, x1);
  store(im + g + S, y1);
}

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
// rotation, as in butterfly4. Here the groups run side by side instead: W
// groups are loaded as W rows, transposed so that lane j holds group j,
// transformed, transposed back and stored.

template <class V> [[gnu::always_inline]] inline quad<V> transpose(const quad<V> &q) {
  if constexpr (kLanes<V> == 4) {
    // Rows are groups; out row k holds element k of every group. The same
    // shuffles undo it.
    const V t0 = __builtin_shufflevector(q.x0, q.x1, 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(q.x0, q.x1, 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(q.x2, q.x3, 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(q.x2, q.x3, 1, 5, 3, 7);
    return {__builtin_shufflevector(t0, t2, 0, 1, 4, 5),
            __builtin_shufflevector(t1, t3, 0, 1, 4, 5),
            __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
            __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
  } else {
    // Two groups a, b held as (a0 a1), (a2 a3), (b0 b1), (b2 b3) <-> the
    // element rows (a0 b0), (a1 b1), (a2 b2), (a3 b3).
    return {__builtin_shufflevector(q.x0, q.x2, 0, 2), __builtin_shufflevector(q.x0, q.x2, 1, 3),
            __builtin_shufflevector(q.x1, q.x3, 0, 2), __builtin_shufflevector(q.x1, q.x3, 1, 3)};
  }
}

template <class V> [[gnu::always_inline]] inline quad<V> load_quad(const double *p) {
  constexpr int W = kLanes<V>;
  return {load<V>(p), load<V>(p + W), load<V>(p + 2 * W), load<V>(p + 3 * W)};
}
template <class V> [[gnu::always_inline]] inline void store_quad(double *p, const quad<V> &q) {
  constexpr int W = kLanes<V>;
  store(p, q.x0);
  store(p + W, q.x1);
  store(p + 2 * W, q.x2);
  store(p + 3 * W, q.x3);
}

template <class V> [[gnu::always_inline]] inline quad<V> untranspose(const quad<V> &q) {
  if constexpr (kLanes<V> == 4) {
    return transpose(q);
  } else {
    return {__builtin_shufflevector(q.x0, q.x1, 0, 2), __builtin_shufflevector(q.x2, q.x3, 0, 2),
            __builtin_shufflevector(q.x0, q.x1, 1, 3), __builtin_shufflevector(q.x2, q.x3, 1, 3)};
  }
}

// The butterflies of W groups of 4 points, given as W rows of 4 (quad
// loaded from 4 W consecutive points): transposed so that lane j holds group
// j, transformed, transposed back.
template <bool Forward, class V>
[[gnu::always_inline]] inline void unit_butterflies(quad<V> *x, quad<V> *y) {
  const quad<V> r = transpose(*x);
  const quad<V> i = transpose(*y);
  const V ra = r.x0 + r.x2, rb = r.x0 - r.x2, rc = r.x1 + r.x3, rd = r.x1 - r.x3;
  const V ia = i.x0 + i.x2, ib = i.x0 - i.x2, ic = i.x1 + i.x3, id = i.x1 - i.x3;
  quad<V> outr, outi;
  outr.x0 = ra + rc;
  outi.x0 = ia + ic;
  outr.x2 = ra - rc;
  outi.x2 = ia - ic;
  if (Forward) {  // quarter turn +i
    outr.x1 = rb - id;
    outi.x1 = ib + rd;
    outr.x3 = rb + id;
    outi.x3 = ib - rd;
  } else {  // quarter turn -i
    outr.x1 = rb + id;
    outi.x1 = ib - rd;
    outr.x3 = rb - id;
    outi.x3 = ib + rd;
  }
  *x = untranspose(outr);
  *y = untranspose(outi);
}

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

// Four vectors at p, p + step, p + 2 step, p + 3 step.
template <class V> [[gnu::always_inline]] inline quad<V> load_rows(const double *p, int step) {
  return {load<V>(p), load<V>(p + step), load<V>(p + 2 * step), load<V>(p + 3 * step)};
}
template <class V>
[[gnu::always_inline]] inline void store_rows(double *p, int step, const quad<V> &q) {
  store(p, q.x0);
  store(p + step, q.x1);
  store(p + 2 * step, q.x2);
  store(p + 3 * step, q.x3);
}

// A radix-4 butterfly on values, the per-lane check of zero sines if asked.
template <bool Forward, class V>
[[gnu::always_inline]] inline void bf4(quad<V> *x, quad<V> *y, const double *t, int S4, int i,
                                       bool select) {
  if (select)
    butterfly4_values<Forward, true, V>(x, y, t, S4, i);
  else
    butterfly4_values<Forward, false, V>(x, y, t, S4, i);
}

// A radix-2 butterfly on values at offsets i .. i + W - 1.
template <class V>
[[gnu::always_inline]] inline void bf2(V *x0, V *y0, V *x1, V *y1, const double *t, int S2, int i) {
  if (i == 0)  // offset 0 keeps its difference
    butterfly2_values<true, V>(x0, y0, x1, y1, t, S2, i, i);
  else
    butterfly2_values<false, V>(x0, y0, x1, y1, t, S2, i, i);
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
// it holds, and the pair ran at half the speed of the passes apart. Two
// radix-4 passes (16 rows, 32 vectors, twice the registers there are) were
// slower as a pair at every distance measured.
constexpr int kMaxPairDistance = 256;

// Whether a radix-4 table (rows of S4) holds an exact zero sine past offset 0.
bool zero_past_first(const double *t, int S4) {
  for (int i = 1; i < S4; ++i)
    if (t[S4 + i] == 0.0) return true;
  return false;
}

// ---- passes -----------------------------------------------------------------

struct pass_plan {
  int count;                  // number of passes
  int32_t factor[kMaxFactors];
  int32_t length[kMaxFactors];  // L of each pass: n, n/f0, n/(f0 f1), ...
  double v[kMaxFactors];      // step versine of each pass
  double w[kMaxFactors];      // step sine of each pass
  const fft_first_rotations *first;  // pass 0's first rotations made ahead, or null
  fft_later_rotations *later;  // the later passes' recurrences made ahead, or null
  const double *pairs;  // pass 0's input as (re, im) pairs, or null: the arrays
};

// The factor list and the group length of each pass; kTooShort or
// kNotPowerOf2 as fft_pow2 returns them. The step values are plan_steps'.
int plan_lengths(int n, pass_plan *plan) {
  if (n < 2) return kTooShort;
  int32_t kt = 0;
  plan->count = fft_factor(n, plan->factor, &kt);
  if (plan->count == 0) return kNotPowerOf2;
  int L = n;
  for (int p = 0; p < plan->count; ++p) {
    plan->length[p] = L;
    L /= plan->factor[p];
  }
  return kOk;
}

// Step versine and step sine of a pass on groups of L points: theta =
// angle_base / L, v = 2 sin^2 theta, w = sin(2 theta).
void pass_steps(double angle_base, int L, double *v, double *w) {
  const double theta = angle_base / static_cast<double>(L);
  const double s = std::sin(theta);
  *v = s * (s + s);
  *w = std::sin(theta + theta);
}

// The step values of every pass, with the angle base of the direction (0
// counts as forward): pass 0's only when `pass0` (else 0), the later
// passes' from `later` when given. A pass on groups of f points has only
// offset 0, which turns by nothing: its step is never used (0), and its two
// sines (a third of the time of a transform of 8 or 16 points) are left
// out. (Zeroing in its own loop made the compiler call memset twice: 10 ns
// on a transform of 16 points.)
void plan_steps(int direction, bool pass0, const fft_later_rotations *later, pass_plan *plan) {
  const double angle_base = direction < 0 ? -kPi : kPi;
  for (int p = 0; p < plan->count; ++p) {
    plan->v[p] = plan->w[p] = 0.0;
    if (p > 0 && later != nullptr) {
      plan->v[p] = later->v[p];
      plan->w[p] = later->w[p];
    } else if ((p > 0 || pass0) && plan->length[p] > plan->factor[p]) {
      pass_steps(angle_base, plan->length[p], &plan->v[p], &plan->w[p]);
    }
  }
}

// Advances the extra recurrences by one step each, those that have steps
// left: they run in the shadow of a sweep's own recurrence (Sc as in
// unit_scale.h).
template <Scale Sc = Scale::skip_unit>
[[gnu::always_inline]] inline void chains_step_extra(pass_chain *extra, int extras,
                                                    side_work *side) {
  for (int j = 0; j < extras; ++j)
    if (extra[j].next < extra[j].end) chain_step<Sc>(&extra[j]);
  side_step(side);
}

// The rotations of the next Count offsets into t (rows of Count); whether
// one of their sines is exactly 0. With Extras, the later passes'
// recurrences and the split's take one step per step.
template <int Count, bool Extras>
[[gnu::always_inline]] inline bool pass_rotations(recurrence4 *state, double *t, pass_chain *extra,
                                                  int extras, side_work *side) {
  recurrence4 r = *state;
  bool zero = false;
  for (int j = 0; j < Count; ++j) {
    zero = recurrence_step(&r, t, Count, j) || zero;
    if (Extras) chains_step_extra(extra, extras, side);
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
    // (measured: 3-4 % at 2^19 and 2^20 points). Made-ahead counts are
    // multiples of B.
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
// (extra) and the split's take one step per step of this one while they
// have steps left.
//
// When a caller made the first offsets' rotations ahead (fft_pow2_given),
// those offsets come first and only read them: c1 and s1 from the table
// (s1 negated for direction -1, which gives exactly the values that
// direction's recurrence makes), the powers formed from them as
// recurrence_step forms them, lane by lane; one step of the other
// recurrences per vector. The recurrence then goes on from the rotation
// the caller's recurrence reached.

template <bool Forward, class V>
[[gnu::always_inline]] inline void given_offsets4(const double *pairs, double *re, double *im,
                                                  int n, const fft_first_rotations &given,
                                                  pass_chain *extra, int extras, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S = n / 4;
  const double *tc = given.table;
  const double *ts = given.table + given.count;
  alignas(32) double t[6 * W];
  for (int m = 0; m < given.count; m += W) {
    if (rows_with_powers<V>(tc + m, ts + m, !Forward, t, W, W))
      butterfly4_first<Forward, true, V>(pairs, re, im, m, S, t, W, 0);
    else
      butterfly4_first<Forward, false, V>(pairs, re, im, m, S, t, W, 0);
    // No chain of pass 0's own here: the butterflies bound this loop, and a
    // mispredicted branch would throw them away (chirp-z lengths, whose
    // first pass is all made ahead, measured slower with it).
    chains_step_extra<Scale::divide>(extra, extras, side);
  }
}

template <bool Forward, class V>
[[gnu::always_inline]] inline void first_pass4(const double *pairs, double *re, double *im, int n,
                                               double v, double w,
                                               const fft_first_rotations *given, pass_chain *extra,
                                               int extras, side_work *side) {
  constexpr int W = kLanes<V>;
  const int S = n / 4;  // a multiple of W
  recurrence4 r{v, w, 1.0, 0.0};
  int m = 0;  // the first offset the recurrence makes
  if (given != nullptr) {
    given_offsets4<Forward, V>(pairs, re, im, n, *given, extra, extras, side);
    m = given->count;
    if (m >= S) return;
    r.c1 = given->c;
    r.s1 = Forward ? given->s : -given->s;
  }
  // Offsets during which the extra recurrences (or the split's) still run.
  int busy = side->left;
  for (int j = 0; j < extras; ++j)
    busy = extra[j].end - extra[j].next > busy ? extra[j].end - extra[j].next : busy;
  busy = m + busy < S ? m + busy : S;
  alignas(32) double t[2][6 * W];
  bool zero[2];
  zero[0] = pass_rotations<W, true>(&r, t[0], extra, extras, side);
  for (int k = 0; m < S; m += W, k ^= 1) {  // k: the table of offsets m
    if (m + W < busy)
      zero[k ^ 1] = pass_rotations<W, true>(&r, t[k ^ 1], extra, extras, side);
    else if (m + W < S)
      zero[k ^ 1] = pass_rotations<W, false>(&r, t[k ^ 1], extra, extras, side);
    if (zero[k])
      butterfly4_first<Forward, true, V>(pairs, re, im, m, S, t[k], W, 0);
    else
      butterfly4_first<Forward, false, V>(pairs, re, im, m, S, t[k], W, 0);
  }
}

// The first pass on groups of at most kLocalLength points.
int first_local_pass(const pass_plan &plan) {
  int local = 1;
  while (local < plan.count && plan.length[local] > kLocalLength) ++local;
  return local;
}

// Doubles of pass p's table on short groups (see pass_chains.h): six rows
// of S offsets for radix 4, two for radix 2.
int pass_table_doubles(const pass_plan &plan, int p) {
  const int f = plan.factor[p];
  return (f == 4 ? 6 : 2) * (plan.length[p] / f);
}

// Offsets of pass 1 made in pass 0's shadow when pass 1 sweeps.
int ahead_offsets(const pass_plan &plan) {
  const int S1 = plan.length[1] / 4;
  return S1 < kAheadOffsets ? S1 : kAheadOffsets;
}

// Doubles that the tables of start_later take: those of the passes on
// short groups, then pass 1's first offsets (c1 and s1) when it sweeps.
int later_table_doubles(const pass_plan &plan, int *local_doubles) {
  const int local = first_local_pass(plan);
  int used = 0;
  for (int p = local; p < plan.count; ++p) used += pass_table_doubles(plan, p);
  *local_doubles = used;
  if (local > 1) used += 2 * ahead_offsets(plan);
  return used;
}

// Starts the recurrences of the passes after the first, for the plan's n
// and step values: a chain per pass on short groups (tables from `tables`,
// at most kLocalTableDoubles), then, when pass 1 sweeps (always radix 4,
// one recurrence step per vector of butterflies, whose latency would bound
// it), a chain of its first kAheadOffsets rotations (all of them up to 2^15
// points), c1 and s1 only, into `ahead_table`. The transform advances them
// in pass 0's shadow; a caller can do so earlier (fft_later_rotations).
void start_later(const pass_plan &plan, bool forward, double *tables, double *ahead_table,
                 fft_later_rotations *r) {
  const int local = first_local_pass(plan);
  r->forward = forward;
  r->local = local;
  for (int p = 0; p < plan.count; ++p) {
    r->v[p] = plan.v[p];
    r->w[p] = plan.w[p];
  }
  int used = 0;
  for (int p = local; p < plan.count; ++p) {
    const int f = plan.factor[p];
    chain_start(&r->chains[p - local], f, plan.length[p] / f, plan.v[p], plan.w[p],
                tables + used);
    used += pass_table_doubles(plan, p);
  }
  r->count = plan.count - local;
  if (local > 1) {
    pass_chain *ch = &r->chains[r->count++];
    chain_start(ch, 4, ahead_offsets(plan), plan.v[1], plan.w[1], ahead_table);
    ch->powers = false;
  }
}

// The passes in order. Pass 0, and every pass on groups longer than
// kLocalLength, sweeps the whole array. The passes after those work on
// groups that fit in cache: their tables are filled while pass 0's
// recurrence runs, and each group then goes through all of them at once.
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
  first_pass4<Forward, V>(plan.pairs, re, im, n, plan.v[0], plan.w[0], plan.first, chains,
                          extras, side);
  chains_run(chains, extras);  // whatever pass 0 did not cover
  for (int p = 1; p < local; ++p)
    sweep_pass<Forward, V>(re, im, n, plan.length[p], plan.factor[p], plan.v[p], plan.w[p],
                           p == 1 ? ahead : nullptr, side);
  if (local >= plan.count) return;

  // Several groups at a time when they are short, so that the passes on
  // tiny groups still have whole vectors of work per call.
  int group = plan.length[local];
  while (group < kLocalLength && group < n) group += group;
  // The split's steps still left are spread evenly over the vectors of
  // butterflies below (about n / (f W) per pass), in pairs where there are
  // more than half as many steps as vectors.
  if (side->left > 0) {
    int vectors = 0;
    for (int p = local; p < plan.count; ++p) vectors += n / (plan.factor[p] * kLanes<V>);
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
      if (S2 >= kLanes<V> && S2 <= kMaxPairDistance && (f == 2 || plan.factor[p + 1] == 2)) {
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
        radix4_unit_pass<Forward, V>(re, im, base, group, side);
      else if (f == 4)
        radix4_columns<Forward, V>(re, im, base, group, L, 0, S, table_of[p], S, side);
      else
        radix2_columns<V>(re, im, base, group, L, 0, S, table_of[p], S, side);
    }
    if (tail_pair) radix4_tail_pair<Forward, V>(re, im, base, group, table_of[last - 1], side);
  }
}

// Short transforms, up to kShortLength points: offset by offset in the
// order the passes are written, the rotation steps interleaved with the
// butterflies they feed; tables and vectors would cost more than they save.
// From 32 points on the vector code is faster (measured through the
// module: 32 and 64 points 7-19 % faster than here, most where a caller
// made their rotations ahead).
constexpr int kShortLength = 16;
// Longer transforms are multiples of 16 and so start with a radix-4 pass,
// which run_passes hands to first_pass4.
static_assert(kShortLength >= 8);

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

// The side work is taken into a local record for the passes, so that the
// compiler can keep it in registers.
void run_passes_sse2(double *re, double *im, int n, const pass_plan &plan, bool forward,
                     side_work *caller) {
  side_work side = *caller;
  if (forward)
    run_passes<true, vec2>(re, im, n, plan, &side);
  else
    run_passes<false, vec2>(re, im, n, plan, &side);
  *caller = side;
}

// KELIFFT_SSE2_ONLY is set only by a test build of this file, which runs
// the bit-for-bit tests on the SSE2 path of a CPU that has AVX2.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(KELIFFT_SSE2_ONLY)
__attribute__((target("avx2"))) void run_passes_avx2(double *re, double *im, int n,
                                                     const pass_plan &plan, bool forward,
                                                     side_work *caller) {
  side_work side = *caller;
  if (forward)
    run_passes<true, vec4>(re, im, n, plan, &side);
  else
    run_passes<false, vec4>(re, im, n, plan, &side);
  *caller = side;
}
#else
void run_passes_avx2(double *re, double *im, int n, const pass_plan &plan, bool forward,
                     side_work *side) {
  run_passes_sse2(re, im, n, plan, forward, side);
}
#endif

// ---- reordering -------------------------------------------------------------
//
// The digit reversal that brings the passes' output into order lives in
// digit_reversal.cpp.

// fft_pow2_unordered, its input from `pairs` when not null (see
// fft_pow2_from_pairs).
int passes(const double *pairs, double *re, double *im, int n, int direction,
           fft_first_rotations *first, split_rotations *split) {
  if (n < 2) return kTooShort;  // arrays untouched

  // Factoring comes before any pass, so a refused length leaves the arrays alone.
  pass_plan plan;
  const int planned = plan_lengths(n, &plan);
  if (planned != kOk) return planned;
  plan.first = nullptr;
  plan.later = nullptr;
  plan.pairs = pairs;
  if (first != nullptr && first->n == n && first->count > 0) {
    while (fft_first_rotations_advance(first)) {
    }
    plan.first = first;
    fft_later_rotations *later = first->later;
    if (later != nullptr && later->n == n && later->forward == (direction >= 0))
      plan.later = later;
  }
  // Pass 0's step values are not used when its rotations were all made
  // ahead, nor the later passes' when their recurrences were: those sines
  // are left out.
  const bool first_made = plan.first != nullptr && plan.first->count >= n / 4;
  plan_steps(direction, !first_made, plan.later, &plan);

  // The split's steps go with pass 0's recurrence, then one per vector of
  // the sweeps' butterflies; the passes on short groups spread what is left
  // over their butterflies.
  side_work beside = side_work_from(split);
  if (n <= kShortLength) {
    // The vector code's first pass reads the pairs itself; these passes
    // take them into the arrays first.
    if (pairs != nullptr) {
      for (int j = 0; j < n; ++j) {
        re[j] = pairs[2 * j];
        im[j] = pairs[2 * j + 1];
      }
    }
    if (direction >= 0)
      short_passes<true>(re, im, n, plan, &beside);
    else
      short_passes<false>(re, im, n, plan, &beside);
  } else if (cpu_has_avx2()) {
    run_passes_avx2(re, im, n, plan, direction >= 0, &beside);
  } else {
    run_passes_sse2(re, im, n, plan, direction >= 0, &beside);
  }
  side_work_to(beside, split);
  return kOk;
}

// passes() followed by the reordering.
int ordered(const double *pairs, double *re, double *im, int n, int direction,
            fft_first_rotations *first, split_rotations *split) {
  const int rc = passes(pairs, re, im, n, direction, first, split);
  if (rc == kOk) fft_pow2_reorder(re, im, n);
  return rc;
}

}  // namespace

int fft_factor(int n, int32_t factors[33], int32_t *kt) {
  int count = 0;
  int k = n;
  // Each factor 16 of n becomes a square factor 4 (one radix-4 pass on each
  // side of the palindrome).
  while (k % 16 == 0) {
    if (!append_factor(factors, &count, 4)) return 0;  // n = 0 ends here
    k /= 16;
  }
  *kt = count;
  if (k >= 4) {
    // What is left of a power of two is 8 or 4: a square 2, maybe a centre 2.
    if (k % 4 != 0) return 0;
    if (!append_factor(factors, &count, 2)) return 0;
    k /= 4;
    *kt = count;
    if (k % 2 == 0) {
      if (!append_factor(factors, &count, 2)) return 0;
      k /= 2;
    }
    if (k != 1) return 0;
  } else if (k == 2) {
    if (!append_factor(factors, &count, 2)) return 0;  // centre 2; kt unchanged
  } else if (k != 1) {
    return 0;  // k = 3, or a length below 1: no factor list
  }
  // Mirror the square factors: entry kt-1 first, entry 0 last.
  for (int j = *kt - 1; j >= 0; --j) {
    if (!append_factor(factors, &count, factors[j])) return 0;
  }
  return count;
}

int fft_pow2(double *re, double *im, int n, int direction) {
  return ordered(nullptr, re, im, n, direction, nullptr, nullptr);
}

void fft_first_rotations_begin(fft_first_rotations *r, int n, double *table, int room) {
  int32_t factors[kMaxFactors];
  int32_t kt = 0;
  // Made ahead only for the vector code's first pass, which is radix 4.
  const bool used = n > kShortLength && fft_factor(n, factors, &kt) > 0 && factors[0] == 4;
  r->n = n;
  const int fits = room > 0 ? room / 2 - room / 2 % 4 : 0;
  r->count = used ? (n / 4 < fits ? n / 4 : fits) : 0;
  r->next = 0;
  r->c = 1.0;
  r->s = 0.0;
  r->v = r->w = 0.0;
  if (used) pass_steps(kPi, n, &r->v, &r->w);
  r->table = table;
  r->later = nullptr;
}

void fft_later_rotations_begin(fft_later_rotations *r, int n, int direction, double *tables,
                               int room) {
  r->n = 0;
  r->count = 0;
  r->local = 1;
  r->forward = direction >= 0;
  pass_plan plan;
  // The passes up to kShortLength points make their rotations as they go.
  if (n <= kShortLength || plan_lengths(n, &plan) != kOk) return;
  plan_steps(direction, false, nullptr, &plan);
  int local_doubles = 0;
  if (later_table_doubles(plan, &local_doubles) > room) return;
  start_later(plan, direction >= 0, tables, tables + local_doubles, r);
  r->n = n;
}

bool fft_first_rotations_step(void *state) {
  return fft_first_rotations_advance<Scale::divide>(static_cast<fft_first_rotations *>(state));
}

int fft_pow2_beside(double *re, double *im, int n, int direction, split_rotations *split) {
  return ordered(nullptr, re, im, n, direction, nullptr, split);
}

int fft_pow2_given(double *re, double *im, int n, int direction, fft_first_rotations *first) {
  return ordered(nullptr, re, im, n, direction, first, nullptr);
}

void fft_pow2_reorder(double *re, double *im, int n) {
  int32_t factors[kMaxFactors];
  int32_t kt = 0;
  const int count = fft_factor(n, factors, &kt);
  if (n >= 2 && count > 0) digit_reversal(re, im, n, factors, count);
}

void fft_pow2_reorder_to_pairs(const double *re, const double *im, int n, double *pairs) {
  int32_t factors[kMaxFactors];
  int32_t kt = 0;
  const int count = fft_factor(n, factors, &kt);
  if (n >= 2 && count > 0) digit_reversal_to_pairs(re, im, n, factors, count, pairs);
}

int fft_pow2_unordered(double *re, double *im, int n, int direction, fft_first_rotations *first) {
  return passes(nullptr, re, im, n, direction, first, nullptr);
}

int fft_pow2_from_pairs(const double *pairs, double *re, double *im, int n, int direction,
                        split_rotations *split) {
  return ordered(pairs, re, im, n, direction, nullptr, split);
}

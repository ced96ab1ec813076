// The arithmetic of fft_pow2's passes: the radix-4 and radix-2 butterflies
// on values, and their loads and stores. Which butterflies run in which
// order is the schedule's (fft_schedule.h); where the rotations come from
// is the recurrence's (fft_rotate in first_rotations.h, recurrence_step and
// rotation_powers in pass_chains.h).
//
// The arithmetic is fixed operation by operation: every sum and product
// below is grouped as written and must stay so (no regrouping, no fused
// multiply-add; built with -ffp-contract=off), so that the bits depend only
// on these operations and the C library's sine.
//
// V is double (one offset) or a vector of W doubles (W neighbouring
// offsets). The same expressions serve both; a lane computes exactly what
// the scalar code computes for its offset: IEEE add, sub and mul round the
// same in a vector lane as in a scalar register.
#pragma once

#include "numeric/vectors.h"

namespace pow2 {

// Lane numbers as doubles, to find offset 0 inside a vector.
constexpr double kLaneIndex[8] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};

// Four vectors: the four elements of a radix-4 butterfly, or four rows.
template <class V> struct quad {
  V x0, x1, x2, x3;
};

// Radix-4 butterfly on the values x (real parts) and y (imaginary parts),
// in place, with the rotations t[i], t[S4 + i], ... (S4: the table's row
// length). Where s1 is exactly 0 (offset 0) the results are kept without
// multiplying, which the bits depend on (a product by the sine 0 turns an
// infinity into NaN, and the sum with it can change the sign of a zero);
// Select says whether this vector can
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

}  // namespace pow2

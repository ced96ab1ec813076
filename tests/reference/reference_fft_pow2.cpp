// Frozen copy of the straightforward radix-4/radix-2 complex FFT: each pass
// walks offset by offset over the whole array, one rotation recurrence per
// pass, then the swap walk of the digit reversal. The yardstick of the
// bit-for-bit tests; keep every operation, operand and grouping as it is.
// Contract as kernels/fft_pow2.h.
//
// Glossary: n length; span the distance between the elements of one
// butterfly (L before a pass, L/f after it); kt square-factor count;
// (c1, s1) the rotation of the running offset; v, w the step versine
// 2 sin^2(theta) and step sine sin(2 theta) of the pass; t[] the span table.
#include "tests/reference/reference_kernels.h"
#include "numeric/constants.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace reference {
namespace {

// Entries of the reordering's span table: 2^30 factors into 16 passes, and
// the table holds one span more than there are factors.
constexpr int kFftSpanCount = 17;

// Work record: the arrays, the factor list and the span table of one call.
struct fft_work {
  double *re;
  double *im;
  int32_t factors[33];  // factors in pass order; only the first count are used
  int32_t spans[kFftSpanCount];  // t[0 .. count]: spans that drive the reordering
};

// Pass state shared by the pass loop, the passes and the reordering.
struct fft_pass_state {
  double angle_base;      // +pi for direction >= 0, -pi for direction < 0
  double step_versine;    // 2 sin^2(theta), theta = angle_base / span
  double step_sine;       // sin(2 theta)
  int32_t more_passes;    // 1 until the pass that leaves span 1
  int32_t span;           // n, divided by each pass's factor; t[1] when reordering
  int32_t unit_span;      // 1
  int32_t length;         // n
  int32_t last_index;     // n - 1
  int32_t reorder_length; // n
  int32_t positions[4];   // butterfly indices; the walk's two counters when reordering
  int32_t kt;             // square-factor count
};


constexpr int kMaxFactors = 33;  // capacity of fft_work::factors

constexpr int kOk = 0;
constexpr int kTooShort = 1;     // n < 2
constexpr int kNotPowerOf2 = -1;  // the factoring failed

// Appends f to the factor list; false when that would make a 34th entry.
bool append_factor(int32_t factors[kMaxFactors], int *count, int32_t f) {
  if (*count >= kMaxFactors) return false;
  factors[(*count)++] = f;
  return true;
}

// Rotation step shared by both passes: turn (c, s) by the pass's step angle,
// then pull it back onto the unit circle with r ~ 1/sqrt(c'^2 + s'^2), so the
// magnitude error does not build up along the recurrence.
inline void rotate(double *c, double *s, double v, double w) {
  const double cp = (*c - *c * v) - *s * w;
  const double sp = (*s - *s * v) + *c * w;
  const double r = 0.5 / (cp * cp + sp * sp) + 0.5;
  *c = cp * r;
  *s = sp * r;
}

// One radix-2 butterfly column: offset m with rotation (c, s), groups 2*span
// apart. The difference is rotated, the sum stays in place.
inline void radix2_column(double *re, double *im, int32_t n, int32_t span, int32_t m,
                          double c, double s) {
  for (int32_t g = m; g < n; g += span + span) {
    const double x = re[g] - re[g + span];
    const double y = im[g] - im[g + span];
    re[g] = re[g] + re[g + span];
    im[g] = im[g] + im[g + span];
    re[g + span] = c * x - s * y;
    im[g + span] = s * x + c * y;
  }
}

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

void fft_radix4_pass(fft_work *w, fft_pass_state *st, int direction) {
  double *re = w->re;
  double *im = w->im;
  const int32_t n = st->length;
  const double v = st->step_versine;
  const double ws = st->step_sine;
  st->span = st->span / 4;
  const int32_t span = st->span;
  int32_t *pos = st->positions;

  double c1 = 1.0, s1 = 0.0;
  double c2 = 0.0, s2 = 0.0, c3 = 0.0, s3 = 0.0;
  for (int32_t m = 0; m < span; ++m) {
    for (int32_t g = m; g < n; g += 4 * span) {
      pos[0] = g;
      pos[1] = g + span;
      pos[2] = g + 2 * span;
      pos[3] = g + 3 * span;
      const double ra = re[pos[0]] + re[pos[2]];
      const double rb = re[pos[0]] - re[pos[2]];
      const double rc = re[pos[1]] + re[pos[3]];
      const double rd = re[pos[1]] - re[pos[3]];
      const double ia = im[pos[0]] + im[pos[2]];
      const double ib = im[pos[0]] - im[pos[2]];
      const double ic = im[pos[1]] + im[pos[3]];
      const double id = im[pos[1]] - im[pos[3]];
      re[pos[0]] = ra + rc;
      im[pos[0]] = ia + ic;
      const double x2 = ra - rc;
      const double y2 = ia - ic;
      double x1, y1, x3, y3;
      if (direction >= 0) {  // quarter turn +i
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
      if (s1 == 0.0) {
        // Offset 0: the rotations are all 1, store without multiplying.
        re[pos[1]] = x1;
        im[pos[1]] = y1;
        re[pos[2]] = x2;
        im[pos[2]] = y2;
        re[pos[3]] = x3;
        im[pos[3]] = y3;
      } else {
        re[pos[1]] = x1 * c1 - y1 * s1;
        im[pos[1]] = x1 * s1 + y1 * c1;
        re[pos[2]] = x2 * c2 - y2 * s2;
        im[pos[2]] = x2 * s2 + y2 * c2;
        re[pos[3]] = x3 * c3 - y3 * s3;
        im[pos[3]] = x3 * s3 + y3 * c3;
      }
    }
    rotate(&c1, &s1, v, ws);
    c2 = c1 * c1 - s1 * s1;
    s2 = (c1 + c1) * s1;
    c3 = c2 * c1 - s2 * s1;
    s3 = s2 * c1 + c2 * s1;
  }
  if (span == 1) st->more_passes = 0;
}

void fft_radix2_pass(fft_work *w, fft_pass_state *st) {
  double *re = w->re;
  double *im = w->im;
  const int32_t n = st->length;
  const double v = st->step_versine;
  const double ws = st->step_sine;
  st->span = st->span / 2;
  const int32_t span = st->span;

  // Offset 0 needs no rotation.
  for (int32_t g = 0; g < n; g += span + span) {
    const double x = re[g + span];
    const double y = im[g + span];
    re[g + span] = re[g] - x;
    im[g + span] = im[g] - y;
    re[g] = re[g] + x;
    im[g] = im[g] + y;
  }
  if (span == 1) {
    st->more_passes = 0;  // last pass: nothing left to rotate
    return;
  }

  double c1 = 1.0 - v;  // rotation of offset 1: cos and sin of the step angle
  double s1 = ws;
  for (int32_t m = 1; m <= span - m; ++m) {
    radix2_column(re, im, n, span, m, c1, s1);
    // Offset span - m turns by half a circle less than offset m: the same
    // sine, the cosine negated. The middle offset span/2 runs only once.
    if (span - m > m) radix2_column(re, im, n, span, span - m, -c1, s1);
    rotate(&c1, &s1, v, ws);
  }
}

void fft_run_passes(fft_work *w, fft_pass_state *st, int count, int direction) {
  st->more_passes = 1;
  for (int j = 0; j < count; ++j) {
    const int32_t f = w->factors[j];
    const double theta = st->angle_base / static_cast<double>(st->span);
    const double s = std::sin(theta);
    st->step_versine = s * (s + s);
    st->step_sine = std::sin(theta + theta);
    if (f == 2) {
      fft_radix2_pass(w, st);
    } else if (f == 4) {
      fft_radix4_pass(w, st, direction);
    }
    if (st->more_passes == 0) break;
  }
}

void fft_reorder_swaps(fft_work *w, fft_pass_state *st) {
  double *re = w->re;
  double *im = w->im;
  const int32_t *t = w->spans;
  const int32_t last = st->last_index;  // positions 0 and n-1 never move
  const int32_t s = st->span;
  int32_t &p = st->positions[0];
  int32_t &q = st->positions[1];

  // The walk counts p up by one and q up by s = t[1] (the lowest digit of p is
  // the highest of q); a carry moves q to its next digit position. Each pair
  // (p, rev p) with p < rev p is swapped once.
  p = 1;
  q = s;
  enum { kSwap, kCarry, kAdvance } step = kSwap;
  for (;;) {
    if (step == kSwap) {
      double tmp = re[p];
      re[p] = re[q];
      re[q] = tmp;
      tmp = im[p];
      im[p] = im[q];
      im[q] = tmp;
      p = p + 1;
      q = q + s;
      step = q < last ? kSwap : kCarry;
    } else if (step == kCarry) {
      // Carry into the next digit; reads t[] no further than the unit span
      // t[K] for every power of two up to 2^30.
      int j = 0;
      do {
        q = q - t[j] + t[j + 2];
        j = j + 1;
      } while (q >= t[j]);
      step = kAdvance;
    } else {
      if (p < q) {
        step = kSwap;
        continue;
      }
      p = p + 1;
      q = q + s;
      if (q < last) continue;  // stay in kAdvance
      if (p < last) {
        step = kCarry;
        continue;
      }
      return;  // every pair has been visited
    }
  }
}

void fft_reorder(fft_work *w, fft_pass_state *st, int count) {
  int32_t *t = w->spans;
  const int32_t kt = st->kt;
  t[0] = st->reorder_length;
  // n = 2 is the only length without square factors: nothing to reorder.
  if (kt == 0) return;
  const int top = count >= 2 * kt + 1 ? 2 * kt + 1 : 2 * kt;  // centre factor or not
  t[top] = st->unit_span;
  // The table reads n, n/f0, n/(f0 f1), ..., f0 f1, f0, 1.
  int j = 1;
  int k = top;
  do {
    t[j] = t[j - 1] / w->factors[j - 1];
    t[k - 1] = t[k] * w->factors[j - 1];
    j = j + 1;
    k = k - 1;
  } while (j < k);
  st->span = t[1];
  fft_reorder_swaps(w, st);
}

}  // namespace

int fft_pow2(double *re, double *im, int n, int direction) {
  if (n < 2) return kTooShort;  // arrays untouched

  fft_work w;
  fft_pass_state st;
  std::memset(&w, 0, sizeof w);
  std::memset(&st, 0, sizeof st);
  w.re = re;
  w.im = im;

  st.angle_base = kPi;
  if (direction < 0) st.angle_base = -st.angle_base;  // 0 counts as forward
  st.span = n;
  st.unit_span = 1;
  st.length = n;
  st.last_index = n - 1;
  st.reorder_length = n;

  // Factoring comes before any pass, so a refused length leaves the arrays alone.
  const int count = fft_factor(n, w.factors, &st.kt);
  if (count == 0) return kNotPowerOf2;

  fft_run_passes(&w, &st, count, direction);
  fft_reorder(&w, &st, count);
  return kOk;
}

}  // namespace reference

// Real split and merge. Contract in real_split_merge.h.
//
// The split step turns a half-length complex transform into the real
// spectrum: with Z the length-n transform of z[j] = x[2j] + i*x[2j+1],
//   E[k] = (Z[k] + conj Z[n-k])/2, O[k] = (Z[k] - conj Z[n-k])/(2i),
//   X[k] = E[k] + exp(i*pi*k/n)*O[k],
// and index k is done together with its mirror n - k. The merge step runs the
// same sweep backwards in angle and rebuilds 2*Z from X[0 .. n].
//
// Glossary: N = n*stride, the position of index n; j, k a position and its
// mirror; (c, s) the rotation of index j; v, w the step versine 2 sin^2(theta)
// and step sine sin(2 theta) with theta = pi/(2n); P, Q the rotated odd part.
//
// The rotation recurrence and its step are in split_rotations.h.
#include "kernels/real_split_merge.h"
#include "kernels/pass_chains.h"
#include "numeric/vectors.h"

#include <climits>
#include <cstdint>

namespace {

// The values of one index pair of the sweep: j and its mirror k = N - j
// hold (a, b) and (a2, b2), rotation (c, s). V is double, or a vector of
// pairs side by side, a lane computing what the scalar code computes.
template <class V = double>
struct split_values {
  V re_j, im_j, re_k, im_k;
};

template <class V>
[[gnu::always_inline]] inline split_values<V> split_of(const V &a, const V &b, const V &a2,
                                                    const V &b2, const V &c, const V &s) {
  const V P = s * (a - a2) + c * (b + b2);
  const V Q = s * (b + b2) - c * (a - a2);
  return {(a + a2) + P, (b - b2) + Q, (a + a2) - P, Q - (b - b2)};
}

// A pair's results into the arrays. Mirror first, then j: at j = k (the
// middle index, N even) the stores to j win, leaving re = 2a + P and im =
// Q. At j = 0 forward, a = a2 and b = b2 make Q and b - b2 zero: DC and
// the top frequency come out real.
[[gnu::always_inline]] inline void store_pair(double *re, double *im, int j, int k,
                                              const split_values<> &o) {
  im[k] = o.im_k;
  im[j] = o.im_j;
  re[k] = o.re_k;
  re[j] = o.re_j;
}

// Whether a sweep stores its result at index n (the mirror of index 0) or
// leaves re/im[n] untouched.
enum class KeepN { no, yes };

// The sweep of real_split_merge, direction != 0 and not INT_MIN:
// read(p, &a, &b) gives the values at position p (the arrays' own, or a
// caller's copy), and the pair's results go to the arrays; side() advances
// the caller's recurrence by a step with each pair.
template <class Read, class Side>
[[gnu::always_inline]] inline void sweep(double *re, double *im, int n, int direction,
                                         KeepN keep_n, Read read, Side side,
                                         const double *sine = nullptr) {
  const int stride = direction < 0 ? -direction : direction;
  const int N = n * stride;
  const split_steps st = split_steps_for(n, sine);
  const double v = st.v;
  double w = st.w;
  double c = 1.0, s = 0.0;
  if (direction < 0) {
    c = -1.0;
    w = -w;  // the merge turns backwards
  }
  for (int j = 0; j < (N + 2) / 2; j += stride) {
    const int k = N - j;
    double a, b, a2, b2;
    read(j, &a, &b);
    read(k, &a2, &b2);
    // The next rotation before this pair's arithmetic: the processor gives
    // the older of two ready operations the port, and the turn is the
    // serial one (docs/benchmarks.md, "Why the kernels are shaped so").
    const double cj = c, sj = s;
    split_turn(&c, &s, v, w);
    side();
    const split_values<> o = split_of<double>(a, b, a2, b2, cj, sj);
    if (k != N || keep_n == KeepN::no) {
      store_pair(re, im, j, k, o);
    } else {
      im[0] = o.im_j;
      re[0] = o.re_j;
    }
  }
}

// Index pair j of real_split_into_rows, rotation j at t[2j], t[2j + 1].
// The rotation is read before row j and row N - j are written: rows past
// the table's end, and row j itself, are all that is written.
[[gnu::always_inline]] inline void split_row_pair(const double *re, const double *im, int N,
                                                  const double *t, double *rows, int j) {
  const int k = N - j;
  const int k0 = k == N ? 0 : k;  // index n is index 0 again
  const split_values<> o = split_of<double>(re[j], im[j], re[k0], im[k0], t[2 * j], t[2 * j + 1]);
  // As store_pair: the mirror first, so that row j wins at j = k.
  rows[2 * k] = 0.5 * o.re_k;
  rows[2 * k + 1] = 0.5 * o.im_k;
  rows[2 * j] = 0.5 * o.re_j;
  rows[2 * j + 1] = 0.5 * o.im_j;
}

// real_split_into_rows with the rotations made (steps of them in t): W
// pairs at a time, j .. j + W - 1 in the lanes and their mirrors read and
// written in reverse lane order, as long as those mirrors are all past the
// table's end (above ceil(n/2) - 1, which also keeps them apart from the
// j); index 0, whose mirror is index n read as index 0, and the pairs
// around the middle go one by one.
template <class V>
[[gnu::always_inline]] inline void split_rows(const double *re, const double *im, int N,
                                              const double *t, int steps, double *rows) {
  constexpr int W = kLanes<V>;
  const int last = N - steps;  // ceil(N/2) - 1: the last j whose mirror is past the table
  const V half = broadcast<V>(0.5);
  split_row_pair(re, im, N, t, rows, 0);
  int j = 1;
  for (; j + W - 1 <= last; j += W) {
    const int k = N - j - (W - 1);  // the lowest mirror of the block
    V c, s;
    load_pairs<V>(t + 2 * j, &c, &s);
    const split_values<V> o = split_of<V>(load<V>(re + j), load<V>(im + j),
                                          reversed(load<V>(re + k)), reversed(load<V>(im + k)),
                                          c, s);
    store_pairs<V>(rows + 2 * j, half * o.re_j, half * o.im_j);
    store_pairs<V>(rows + 2 * k, reversed(V{half * o.re_k}), reversed(V{half * o.im_k}));
  }
  for (; j < steps; ++j) split_row_pair(re, im, N, t, rows, j);
}

void split_rows_sse2(const double *re, const double *im, int N, const double *t, int steps,
                     double *rows) {
  split_rows<vec2>(re, im, N, t, steps, rows);
}

// KELIFFT_SSE2_ONLY: as in fft_pow2.cpp, a test build for the SSE2 path.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(KELIFFT_SSE2_ONLY)
__attribute__((target("avx2"))) void split_rows_avx2(const double *re, const double *im, int N,
                                                     const double *t, int steps, double *rows) {
  split_rows<vec4>(re, im, N, t, steps, rows);
}
#else
void split_rows_avx2(const double *re, const double *im, int N, const double *t, int steps,
                     double *rows) {
  split_rows_sse2(re, im, N, t, steps, rows);
}
#endif

[[gnu::noinline]] void real_merge_from_rows(const double *rows, double *re, double *im, int n,
                                           fft_first_rotations *first) {
  if (n < 1) return;
  // A local copy, so that its rotation stays in registers; put back after.
  // Without one, a record with no offsets: the step does nothing.
  // Its later passes' recurrences, when attached, step here too, once the
  // first pass's are done: a third division beside the sweep's and the
  // first pass's would wait for the divider.
  fft_first_rotations local{};
  if (first != nullptr) local = *first;
  fft_later_rotations *later = local.later;
  // A transform of n points took sin(pi/n) for its first pass: the sweep's w.
  const double *sine = local.n == n && local.count > 0 ? &local.sine : nullptr;
  // Those recurrences take a step on every second pair only; the transform
  // makes what is left beside its first pass. A step on every pair made
  // whole calls of 2^8 to 2^17 points 1.08-1.15 times slower (about even at
  // 2^20): each of the recurrences has a branch that goes the other way
  // about one step in seven (unit_scale.h), and each time the processor
  // throws away the work of the others issued after it.
  bool turn = false;
  sweep(
      re, im, n, -1, KeepN::yes,
      [&](int p, double *a, double *b) {
        *a = rows[2 * p];
        *b = rows[2 * p + 1];
      },
      [&] {
        turn = !turn;
        if (turn) return;
        if (!fft_first_rotations_advance(&local) && later != nullptr)
          (void)fft_later_rotations_advance(later);
      },
      sine);
  if (first != nullptr) *first = local;
}

[[gnu::noinline]] void real_split_into_rows(const double *re, const double *im, int n,
                                           split_rotations *r, double *rows) {
  split_rotations_finish(r);
  if (cpu_has_avx2())
    split_rows_avx2(re, im, n, r->table, r->steps, rows);
  else
    split_rows_sse2(re, im, n, r->table, r->steps, rows);
}

}  // namespace

// The ways stay functions of their own (noinline above): each is a loop
// that owns the registers, and one body holding all of them would only be
// longer.
void real_split_merge(double *re, double *im, int n, int direction) {
  // No length, or no stride to walk with (and |INT_MIN| has no int): leave
  // the arrays alone rather than loop forever or write outside them.
  if (n < 1 || direction == 0 || direction == INT_MIN) return;

  const int stride = direction < 0 ? -direction : direction;
  const int N = n * stride;
  if (direction > 0) {
    // Index n is index 0 again (the transform is periodic in n).
    re[N] = re[0];
    im[N] = im[0];
  }
  sweep(
      re, im, n, direction, KeepN::no,
      [&](int p, double *a, double *b) {
        *a = re[p];
        *b = im[p];
      },
      [] {});
}

void real_split_merge_with(double *re, double *im, int n, int direction,
                           const real_split_options &options) {
  if (options.from_rows != nullptr) {
    if (direction == -1) real_merge_from_rows(options.from_rows, re, im, n, options.first);
  } else if (options.into_rows != nullptr) {
    if (direction == 1 && options.rotations != nullptr)
      real_split_into_rows(re, im, n, options.rotations, options.into_rows);
  } else if (options.rotations == nullptr) {
    real_split_merge(re, im, n, direction);
  }
}

// Mixed-radix digit reversal by tiles. Contract in digit_reversal.h.
//
// Glossary: T the tile side (the product of the first k factors, at most
// 16); M = n / T^2 the number of middle values; R = M T the distance between
// the rows of a tile; rho the reversal of the last k digits; W the vector
// width (4 with AVX2, 2 with SSE2); a block is W x W values.
//
// Tiles. Split a position into its top digits h (the first k factors), its
// middle digits mid and its bottom digits l (the last k factors):
// p = h R + mid T + l. Then rev(p) = rho(l) R + rev_mid(mid) T + rho^-1(h):
// the T x T tile of `mid` (T rows R apart, T contiguous doubles each)
// exchanges with the tile of rev_mid(mid), transposed, its rows and columns
// permuted. Taking the rows of both tiles in the order rho(0), rho(1), ...
// leaves a plain transpose:
//   tile b, row rho(j), column i  <->  tile a, row rho(i), column j.
//
// Order of work (moving a value never changes it, so any order gives the
// same bits):
//  - One array at a time, re then im: the rows of a tile are a power of two
//    apart, so from n = 2^13 on every row of a tile falls into the same L1
//    cache sets; the tiles of both arrays at once would need twice the ways
//    (both arrays pair by pair take longer from 2^13 on).
//  - Middle values in increasing order, each pair of tiles once (from its
//    smaller middle value); a tile that is its own partner is transposed in
//    place.
//  - A pair of tiles is exchanged block by block: a block of each tile is
//    loaded into registers, transposed with shuffles and stored into the
//    other tile. Blocks go in groups of 8 columns (one cache line of each
//    row), and inside a group along diagonals, so that consecutive blocks
//    neither load nor store the columns of the previous one: the rows of a
//    tile share their address bits below 4 KB, and a load that matches a
//    pending store in those bits waits for it (row by row takes longer from
//    2^13 on).
//  - Stores are 16 bytes wide even with AVX2: the arrays are 16-byte aligned
//    but rarely 32-byte aligned, and a 32-byte store across two cache lines
//    costs more than two that stay inside one.
// What is left above 2^12 is the layout: the same code on rows padded off
// the power of two runs much faster. Tried without gain: prefetching
// the next pair's rows, copying whole tiles through a stack buffer (16 rows
// of a tile per cache set do not stay), 4 x 4 tiles for long arrays, 2 x 2
// blocks grouped along the cache lines of unaligned arrays. The figures
// behind each choice: (docs/benchmarks.md, "Why the kernels are shaped so").
#include "kernels/digit_reversal.h"

#include "numeric/vectors.h"

namespace {

constexpr int kMaxTile = 16;  // rows of 16 doubles: two cache lines
constexpr int kGroup = 8;     // columns of one cache line
// Lengths that go in 4 x 4 blocks where the CPU has AVX2: from 16 x 16
// tiles on they are faster, shorter arrays take less time in 2 x 2 blocks.
constexpr int kAvx2From = 1 << 8;
constexpr int kAvx2Below = 1 << 30;
// The same out of place into pairs: 4 x 4 blocks are faster from 2^13 to
// 2^16 points, slower below, about even above.
constexpr int kPairsAvx2From = 1 << 13;
constexpr int kPairsAvx2Below = 1 << 17;

// Unaligned accesses typed as doubles (not as bytes, like memcpy), so that
// the compiler may keep the row offsets in registers across the stores.
typedef double vec2u __attribute__((vector_size(16), aligned(8)));
typedef double vec4u __attribute__((vector_size(32), aligned(8)));

[[gnu::always_inline]] inline vec2 load2(const double *p) {
  return *reinterpret_cast<const vec2u *>(p);
}
[[gnu::always_inline]] inline void store2(double *p, const vec2 &v) {
  *reinterpret_cast<vec2u *>(p) = v;
}

// Loads the block at rows p + row[0 .. W) and returns it transposed:
// t[j][i] = p[row[i] + j].
[[gnu::always_inline]] inline void load_transposed(const double *p, const int *row, vec2 t[2]) {
  const vec2 r0 = load2(p + row[0]), r1 = load2(p + row[1]);
  t[0] = __builtin_shufflevector(r0, r1, 0, 2);
  t[1] = __builtin_shufflevector(r0, r1, 1, 3);
}
[[gnu::always_inline]] inline void load_transposed(const double *p, const int *row, vec4 t[4]) {
  // Left halves of rows 0 and 2 (1 and 3) side by side, then interleaved;
  // the same with the right halves.
  const vec4 a = __builtin_shufflevector(load2(p + row[0]), load2(p + row[2]), 0, 1, 2, 3);
  const vec4 b = __builtin_shufflevector(load2(p + row[1]), load2(p + row[3]), 0, 1, 2, 3);
  const vec4 c = __builtin_shufflevector(load2(p + row[0] + 2), load2(p + row[2] + 2), 0, 1, 2, 3);
  const vec4 d = __builtin_shufflevector(load2(p + row[1] + 2), load2(p + row[3] + 2), 0, 1, 2, 3);
  t[0] = __builtin_shufflevector(a, b, 0, 4, 2, 6);
  t[1] = __builtin_shufflevector(a, b, 1, 5, 3, 7);
  t[2] = __builtin_shufflevector(c, d, 0, 4, 2, 6);
  t[3] = __builtin_shufflevector(c, d, 1, 5, 3, 7);
}

[[gnu::always_inline]] inline void store(double *p, const vec2 &v) { store2(p, v); }
[[gnu::always_inline]] inline void store(double *p, const vec4 &v) {
  store2(p, __builtin_shufflevector(v, v, 0, 1));
  store2(p + 2, __builtin_shufflevector(v, v, 2, 3));
}

// Exchanges block (I, J) of tile a with block (J, I) of tile b, transposed:
// b[row[J + j] + I + i] <-> a[row[I + i] + J + j] for i, j in [0, W).
template <class V>
[[gnu::always_inline]] inline void exchange_block(double *a, double *b, const int *row, int I,
                                                  int J) {
  constexpr int W = kLanes<V>;
  V u[W], v[W];
  load_transposed(a + J, row + I, u);  // u[j][i] = a[row[I + i] + J + j]
  load_transposed(b + I, row + J, v);  // v[i][j] = b[row[J + j] + I + i]
  for (int j = 0; j < W; ++j) store(b + row[J + j] + I, u[j]);
  for (int i = 0; i < W; ++i) store(a + row[I + i] + J, v[i]);
}

// Exchanges the tiles at a and b: b[row[j] + i] <-> a[row[i] + j] for i, j
// in [0, T); with a == b, transposes the tile in place. Block (I, J) of a
// group goes at diagonal s = (J - I) mod the group's blocks.
template <class V, int T>
[[gnu::always_inline]] inline void exchange(double *a, double *b, const int *row_offsets) {
  constexpr int W = kLanes<V>;
  constexpr int G = T < kGroup ? T : kGroup;
  constexpr int nb = G / W;  // blocks along a group's side
  int row[T];
  for (int i = 0; i < T; ++i) row[i] = row_offsets[i];
  const bool same = a == b;
  for (int I0 = 0; I0 < T; I0 += G) {
    for (int J0 = same ? I0 : 0; J0 < T; J0 += G) {
      for (int s = 0; s < nb; ++s) {
        for (int d = 0; d < nb; ++d) {
          const int I = I0 + d * W, J = J0 + (d + s) % nb * W;
          if (!same || I <= J) exchange_block<V>(a, b, row, I, J);
        }
      }
    }
  }
}

// The digits of `value` written with the factors f[0 .. count) (f[0] most
// significant, each 2 or 4), in reverse order: the lowest digit of value has
// the factor f[count - 1] and becomes the highest digit of the result.
int reverse_digits(int value, const int32_t *f, int count) {
  int r = 0;
  for (int j = count - 1; j >= 0; --j) {  // every factor is 2 or 4
    const int bits = f[j] == 4 ? 2 : 1;
    r = (r << bits) | (value & (f[j] - 1));
    value >>= bits;
  }
  return r;
}

struct tiling {
  int T, M;
  int row[kMaxTile];     // rho(i) R: offset of row i of a tile, in the order of the transpose
  const int32_t *f_mid;  // the middle digits' factors
  int count_mid;
};

// Block (I, J) of tile a of both arrays into the pairs of tile b,
// transposed: pairs[2 (b + row[J + j] + I + i)] <- re[a + row[I + i] + J + j]
// (im into the odd doubles), W pairs of a row at a time.
template <class V>
[[gnu::always_inline]] inline void pairs_block(const double *re, const double *im, int a,
                                               double *pairs, int b, const int *row, int I,
                                               int J) {
  constexpr int W = kLanes<V>;
  V u[W], v[W];
  load_transposed(re + a + J, row + I, u);  // u[j][i] = re[a + row[I + i] + J + j]
  load_transposed(im + a + J, row + I, v);
  for (int j = 0; j < W; ++j) {
    double *out = pairs + 2 * (b + row[J + j] + I);
    if constexpr (W == 2) {
      store(out, __builtin_shufflevector(u[j], v[j], 0, 2));
      store(out + 2, __builtin_shufflevector(u[j], v[j], 1, 3));
    } else {
      store(out, __builtin_shufflevector(u[j], v[j], 0, 4, 1, 5));
      store(out + 4, __builtin_shufflevector(u[j], v[j], 2, 6, 3, 7));
    }
  }
}

// Every tile of both arrays into the pairs of its partner, transposed. The
// tile's columns go in groups of one cache line of each row (kGroup), so
// that each line of the input is read whole at once and the output rows of
// the group fill up before the next group starts (all columns of W rows at
// a time would spread each output row's stores over the whole tile, and
// take longer from 2^12 points on).
// Unlike the exchange in place, re and im go together: each output line
// holds both.
template <class V, int T>
[[gnu::always_inline]] inline void sweep_to_pairs(const double *re, const double *im,
                                                  double *pairs, const tiling &t) {
  constexpr int W = kLanes<V>;
  int row[T];
  for (int i = 0; i < T; ++i) row[i] = t.row[i];
  constexpr int G = T < kGroup ? T : kGroup;
  for (int mid = 0; mid < t.M; ++mid) {
    const int rmid = reverse_digits(mid, t.f_mid, t.count_mid);
    for (int J0 = 0; J0 < T; J0 += G)
      for (int I = 0; I < T; I += W)
        for (int J = J0; J < J0 + G; J += W)
          pairs_block<V>(re, im, mid * T, pairs, rmid * T, row, I, J);
  }
}

template <class V, int T>
[[gnu::always_inline]] inline void sweep(double *x, const tiling &t) {
  for (int mid = 0; mid < t.M; ++mid) {
    const int rmid = reverse_digits(mid, t.f_mid, t.count_mid);
    if (rmid < mid) continue;  // this pair was done from rmid
    exchange<V, T>(x + mid * T, x + rmid * T, t.row);
  }
}

template <class V> [[gnu::always_inline]] inline void sweep_any(double *x, const tiling &t) {
  switch (t.T) {
    case 16: sweep<V, 16>(x, t); break;
    case 8: sweep<V, 8>(x, t); break;
    case 4: sweep<V, 4>(x, t); break;
    default: sweep<vec2, 2>(x, t); break;  // smaller than a vector of 4
  }
}

template <class V>
[[gnu::always_inline]] inline void to_pairs_any(const double *re, const double *im,
                                                double *pairs, const tiling &t) {
  switch (t.T) {
    case 16: sweep_to_pairs<V, 16>(re, im, pairs, t); break;
    case 8: sweep_to_pairs<V, 8>(re, im, pairs, t); break;
    case 4: sweep_to_pairs<V, 4>(re, im, pairs, t); break;
    default: sweep_to_pairs<vec2, 2>(re, im, pairs, t); break;
  }
}

void to_pairs_sse2(const double *re, const double *im, double *pairs, const tiling &t) {
  to_pairs_any<vec2>(re, im, pairs, t);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void to_pairs_avx2(const double *re, const double *im,
                                                   double *pairs, const tiling &t) {
  to_pairs_any<vec4>(re, im, pairs, t);
}
#else
void to_pairs_avx2(const double *re, const double *im, double *pairs, const tiling &t) {
  to_pairs_sse2(re, im, pairs, t);
}
#endif

void both_arrays_sse2(double *re, double *im, const tiling &t) {
  sweep_any<vec2>(re, t);
  sweep_any<vec2>(im, t);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void both_arrays_avx2(double *re, double *im, const tiling &t) {
  sweep_any<vec4>(re, t);
  sweep_any<vec4>(im, t);
}
#else
void both_arrays_avx2(double *re, double *im, const tiling &t) { both_arrays_sse2(re, im, t); }
#endif

// The faster path for n where the CPU has AVX2: wide from `from` up to
// `below`.
int path_for(int n, int from, int below) {
  const bool wide = n >= from && n < below && cpu_has_avx2();
  return wide ? kReversalAvx2 : kReversalSse2;
}

// The tiles for n and its factor list: T = 1 when rev is the identity.
tiling tiling_for(int n, const int32_t *f, int count) {
  tiling t;
  int k = 0;
  t.T = 1;
  while (2 * (k + 1) <= count && t.T * f[k] <= kMaxTile) t.T *= f[k++];
  t.M = n / (t.T * t.T);
  const int R = t.M * t.T;
  for (int i = 0; i < t.T; ++i) t.row[i] = reverse_digits(i, f + count - k, k) * R;
  t.f_mid = f + k;
  t.count_mid = count - 2 * k;
  return t;
}

}  // namespace

void digit_reversal(double *re, double *im, int n, const int32_t *f, int count) {
  digit_reversal_on(re, im, n, f, count, path_for(n, kAvx2From, kAvx2Below));
}

void digit_reversal_to_pairs(const double *re, const double *im, int n, const int32_t *f,
                             int count, double *pairs) {
  digit_reversal_to_pairs_on(re, im, n, f, count, pairs,
                             path_for(n, kPairsAvx2From, kPairsAvx2Below));
}

void digit_reversal_on(double *re, double *im, int n, const int32_t *f, int count, int path) {
  const tiling t = tiling_for(n, f, count);
  if (t.T == 1) return;  // n = 2: rev is the identity
  if (t.T >= 4 && path == kReversalAvx2 && cpu_has_avx2())
    both_arrays_avx2(re, im, t);
  else
    both_arrays_sse2(re, im, t);
}

void digit_reversal_to_pairs_on(const double *re, const double *im, int n, const int32_t *f,
                                int count, double *pairs, int path) {
  const tiling t = tiling_for(n, f, count);
  if (t.T == 1) {  // n = 2: rev is the identity
    for (int p = 0; p < n; ++p) {
      pairs[2 * p] = re[p];
      pairs[2 * p + 1] = im[p];
    }
  } else if (t.T >= 4 && path == kReversalAvx2 && cpu_has_avx2()) {
    to_pairs_avx2(re, im, pairs, t);
  } else {
    to_pairs_sse2(re, im, pairs, t);
  }
}

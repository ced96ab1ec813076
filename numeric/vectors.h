// Vectors of doubles for loops that run several independent elements side
// by side, one per lane. A lane computes exactly what the scalar code
// computes: IEEE add, sub and mul round the same in a vector lane as in a
// scalar register, and nothing is fused (-ffp-contract=off).
//
// vec2 is SSE2, there on every x86 the module runs on; vec4 is AVX2 and
// vec8 AVX-512, each only used inside functions built for it
// (target("avx2"), target("avx512f")) and chosen at run time where the CPU
// has it.
#pragma once

#include <cstring>

typedef double vec2 __attribute__((vector_size(16)));
typedef double vec4 __attribute__((vector_size(32)));
typedef double vec8 __attribute__((vector_size(64)));

// Vectors of 32 and 64 bytes never cross a call: the helpers that take
// them are always inlined into the AVX2 and AVX-512 functions, so the
// calling convention for them (which GCC warns about) does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V> constexpr int kLanes = sizeof(V) / sizeof(double);

// Unaligned loads and stores of W neighbouring doubles.
template <class V> [[gnu::always_inline]] inline V load(const double *p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V> [[gnu::always_inline]] inline void store(double *p, const V &v) {
  std::memcpy(p, &v, sizeof v);
}

// Whether the CPU runs AVX2 code; false off x86. Each caller keeps an SSE2
// function under the AVX2 one's name where the compiler cannot build it.
inline bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Whether the CPU runs AVX-512 Foundation code; false off x86.
inline bool cpu_has_avx512() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

// Every lane set to v (v itself for one lane).
template <class V> [[gnu::always_inline]] inline V broadcast(double v) {
  if constexpr (kLanes<V> == 1) {
    return v;
  } else {
    V r;
    for (int j = 0; j < kLanes<V>; ++j) r[j] = v;
    return r;
  }
}

// W neighbouring complex values stored as (real, imaginary) pairs, from
// p[0 .. 2W): the real parts into *re, the imaginary parts into *im.
template <class V> [[gnu::always_inline]] inline void load_pairs(const double *p, V *re, V *im) {
  if constexpr (kLanes<V> == 1) {
    *re = p[0];
    *im = p[1];
  } else {
    const V a = load<V>(p), b = load<V>(p + kLanes<V>);
    if constexpr (kLanes<V> == 2) {
      *re = __builtin_shufflevector(a, b, 0, 2);
      *im = __builtin_shufflevector(a, b, 1, 3);
    } else if constexpr (kLanes<V> == 4) {
      *re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
      *im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
    } else {
      *re = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
      *im = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    }
  }
}

// The inverse of load_pairs: re and im as W (real, imaginary) pairs into
// p[0 .. 2W).
template <class V>
[[gnu::always_inline]] inline void store_pairs(double *p, const V &re, const V &im) {
  if constexpr (kLanes<V> == 1) {
    p[0] = re;
    p[1] = im;
  } else if constexpr (kLanes<V> == 2) {
    store(p, V{__builtin_shufflevector(re, im, 0, 2)});
    store(p + 2, V{__builtin_shufflevector(re, im, 1, 3)});
  } else {
    store(p, V{__builtin_shufflevector(re, im, 0, 4, 1, 5)});
    store(p + 4, V{__builtin_shufflevector(re, im, 2, 6, 3, 7)});
  }
}

// The lanes of v in reverse order.
template <class V> [[gnu::always_inline]] inline V reversed(const V &v) {
  if constexpr (kLanes<V> == 1)
    return v;
  else if constexpr (kLanes<V> == 2)
    return __builtin_shufflevector(v, v, 1, 0);
  else
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

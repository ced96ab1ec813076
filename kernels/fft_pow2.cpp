// In-place radix-4/radix-2 complex FFT (Singleton's mixed-radix scheme,
// factors 4 and 2 only): the entries and the choice of vector width. The
// contract is in fft_pow2.h; the work is split by job:
//   fft_butterflies.h  the butterflies' arithmetic,
//   fft_plan.h         the factor list, each pass's length and step,
//   fft_schedule.h     the order of work (run_passes is the driver),
//   fft_side_work.h    a caller's recurrence carried beside the passes,
//   digit_reversal.cpp the reordering.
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
// The vector width is SSE2's, or AVX2's where the CPU has it, or on x86-64
// from kWideLength points on AVX-512's where the CPU has that, but for the
// offsets of pass 0 that its own recurrence makes for a single sequence,
// which keep AVX2's (first_pass4). Never FMA: the bits must not depend on
// the CPU.
#include "kernels/fft_pow2.h"
#include "kernels/digit_reversal.h"
#include "kernels/fft_plan.h"
#include "kernels/fft_schedule.h"
#include "kernels/fft_side_work.h"
#include "numeric/constants.h"
#include "numeric/vectors.h"

#include <cmath>
#include <cstdint>

using namespace pow2;

namespace {

// Appends f to the factor list; false when that would make a 34th entry.
bool append_factor(int32_t factors[kMaxFactors], int *count, int32_t f) {
  if (*count >= kMaxFactors) return false;
  factors[(*count)++] = f;
  return true;
}

// The passes in vectors V. The side work is taken into a local record for
// them, so that the compiler can keep it in registers.
template <class V>
[[gnu::always_inline]] inline void run_passes_in(double *re, double *im, int n,
                                                 const pass_plan &plan, bool forward,
                                                 side_work *caller) {
  side_work side = *caller;
  if (forward)
    run_passes<true, V>(re, im, n, plan, &side);
  else
    run_passes<false, V>(re, im, n, plan, &side);
  *caller = side;
}

void run_passes_sse2(double *re, double *im, int n, const pass_plan &plan, bool forward,
                     side_work *side) {
  run_passes_in<vec2>(re, im, n, plan, forward, side);
}

// KELIFFT_SSE2_ONLY and KELIFFT_AVX2_ONLY are set only by test builds of
// this file, which run the bit-for-bit tests on the narrower paths of a CPU
// that has the wider ones. Each wider function falls back to the next
// narrower one where it is not built.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(KELIFFT_SSE2_ONLY)
__attribute__((target("avx2"))) void run_passes_avx2(double *re, double *im, int n,
                                                     const pass_plan &plan, bool forward,
                                                     side_work *side) {
  run_passes_in<vec4>(re, im, n, plan, forward, side);
}
#else
void run_passes_avx2(double *re, double *im, int n, const pass_plan &plan, bool forward,
                     side_work *side) {
  run_passes_sse2(re, im, n, plan, forward, side);
}
#endif

// AVX-512 on x86-64 only: the 32-bit target is tested under qemu-i386,
// which has none, so a 32-bit build would carry passes no test runs.
#if defined(__x86_64__) && !defined(KELIFFT_SSE2_ONLY) && !defined(KELIFFT_AVX2_ONLY)
__attribute__((target("avx512f"))) void run_passes_avx512(double *re, double *im, int n,
                                                          const pass_plan &plan, bool forward,
                                                          side_work *side) {
  run_passes_in<vec8>(re, im, n, plan, forward, side);
}
#else
void run_passes_avx512(double *re, double *im, int n, const pass_plan &plan, bool forward,
                       side_work *side) {
  run_passes_avx2(re, im, n, plan, forward, side);
}
#endif

// The passes without the reordering, their input from `pairs` when not
// null, and those of the second sequence when it has arrays (see
// fft_pow2_options).
int passes(const double *pairs, double *re, double *im, int n, int direction,
           fft_first_rotations *first, split_rotations *split, const fft_arrays &second) {
  if (n < 2) return kTooShort;  // arrays untouched

  // Factoring comes before any pass, so a refused length leaves the arrays alone.
  pass_plan plan;
  const int planned = plan_lengths(n, &plan);
  if (planned != kOk) return planned;
  plan.first = nullptr;
  plan.later = nullptr;
  plan.pairs = pairs;
  plan.second = second;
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
  // The split of 2n points, begun for the forward sweep, took pass 0's
  // sine of the forward direction as its w (split_steps_for).
  const bool split_sine = split != nullptr && split->table != nullptr && split->n == n &&
                          direction >= 0;
  plan_steps(direction, !first_made, plan.later, &plan, split_sine ? &split->w : nullptr);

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
    // Their recurrences are short: each sequence runs its own.
    const fft_arrays sequences[2] = {{re, im}, second};
    for (const fft_arrays &x : sequences) {
      if (x.re == nullptr) continue;
      if (direction >= 0)
        short_passes<true>(x.re, x.im, n, plan, &beside);
      else
        short_passes<false>(x.re, x.im, n, plan, &beside);
    }
  } else if (n >= kWideLength && cpu_has_avx512()) {
    run_passes_avx512(re, im, n, plan, direction >= 0, &beside);
  } else if (cpu_has_avx2()) {
    run_passes_avx2(re, im, n, plan, direction >= 0, &beside);
  } else {
    run_passes_sse2(re, im, n, plan, direction >= 0, &beside);
  }
  side_work_to(beside, split);
  return kOk;
}

// passes() followed by the reordering (the second sequence's in place).
int ordered(const double *pairs, double *re, double *im, int n, int direction,
            fft_first_rotations *first, split_rotations *split, const fft_arrays &second) {
  const int rc = passes(pairs, re, im, n, direction, first, split, second);
  if (rc == kOk) {
    fft_pow2_reorder(re, im, n);
    if (second.re != nullptr) fft_pow2_reorder(second.re, second.im, n);
  }
  return rc;
}

// passes() followed by the reordering out of place, into (real, imaginary)
// pairs (the second sequence's in place).
int ordered_into_pairs(const double *pairs, double *re, double *im, int n, int direction,
                       fft_first_rotations *first, split_rotations *split,
                       const fft_arrays &second, double *into) {
  const int rc = passes(pairs, re, im, n, direction, first, split, second);
  if (rc == kOk) {
    int32_t factors[kMaxFactors];
    int32_t kt = 0;
    const int count = fft_factor(n, factors, &kt);
    digit_reversal_to_pairs(re, im, n, factors, count, into);
    if (second.re != nullptr) fft_pow2_reorder(second.re, second.im, n);
  }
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
  return ordered(nullptr, re, im, n, direction, nullptr, nullptr, fft_arrays{});
}

int fft_pow2_with(double *re, double *im, int n, int direction, const fft_pow2_options &options) {
  const fft_pow2_options &o = options;
  if (o.unordered) return passes(o.pairs, re, im, n, direction, o.first, o.split, o.second);
  if (o.into_pairs != nullptr)
    return ordered_into_pairs(o.pairs, re, im, n, direction, o.first, o.split, o.second,
                              o.into_pairs);
  return ordered(o.pairs, re, im, n, direction, o.first, o.split, o.second);
}

void fft_first_rotations_begin(fft_first_rotations *r, int n, double *table, int room) {
  int32_t factors[kMaxFactors];
  int32_t kt = 0;
  // Made ahead only for the vector code's first pass, which is radix 4.
  const bool used = n > kShortLength && fft_factor(n, factors, &kt) > 0 && factors[0] == 4;
  r->n = n;
  // Whole vectors of the widest passes (AVX-512's 8 lanes) for given_offsets4.
  constexpr int kWhole = kLanes<vec8>;
  const int fits = room > 0 ? room / 2 - room / 2 % kWhole : 0;
  r->count = used ? (n / 4 < fits ? n / 4 : fits) : 0;
  r->next = 0;
  r->c = 1.0;
  r->s = 0.0;
  r->v = r->w = r->sine = 0.0;
  if (used) {
    r->sine = std::sin(kPi / static_cast<double>(n));
    pass_steps_from_sine(r->sine, kPi, n, &r->v, &r->w);
  }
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

bool fft_first_rotations_step(fft_first_rotations *r) {
  return fft_first_rotations_advance<Scale::divide>(r);
}

void fft_pow2_reorder(double *re, double *im, int n) {
  int32_t factors[kMaxFactors];
  int32_t kt = 0;
  const int count = fft_factor(n, factors, &kt);
  if (n >= 2 && count > 0) digit_reversal(re, im, n, factors, count);
}

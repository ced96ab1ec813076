// The plan of an fft_pow2 transform: its factor list, the group length and
// rotation step of each pass, the limits that decide which passes sweep the
// whole array and which run group by group in cache, and the start of the
// later passes' recurrences.
//
// Stack: the tables of the passes on short groups (16 KB), pass 1's
// rotations made ahead (32 KB), two block tables of a sweep (12 KB) and
// small records while the passes run (66 KB in all), under 1 KB while the
// reordering runs; about 76 KB for a whole "FFT" or "IFFT" call, within the
// module's 128 KB (tests/module/stack_use_test.cpp measures it). No heap,
// nothing kept between calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "kernels/fft_pow2.h"
#include "kernels/pass_chains.h"
#include "numeric/constants.h"

namespace pow2 {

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
// recurrence with their butterflies, longer groups gain nothing by staying
// in cache and lose by leaving the first level
// (docs/benchmarks.md, "Why the kernels are shaped so").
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

struct pass_plan {
  int count;                  // number of passes
  int32_t factor[kMaxFactors];
  int32_t length[kMaxFactors];  // L of each pass: n, n/f0, n/(f0 f1), ...
  double v[kMaxFactors];      // step versine of each pass
  double w[kMaxFactors];      // step sine of each pass
  const fft_first_rotations *first;  // pass 0's first rotations made ahead, or null
  fft_later_rotations *later;  // the later passes' recurrences made ahead, or null
  const double *pairs;  // pass 0's input as (re, im) pairs, or null: the arrays
  fft_arrays second;    // a second sequence whose first pass runs with this one's, or nulls
};

// The factor list and the group length of each pass; kTooShort or
// kNotPowerOf2 as fft_pow2 returns them. The step values are plan_steps'.
inline int plan_lengths(int n, pass_plan *plan) {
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
// angle_base / L, v = 2 sin^2 theta, w = sin(2 theta), with s = sin(theta)
// given: a sine already taken on that very argument.
inline void pass_steps_from_sine(double s, double angle_base, int L, double *v, double *w) {
  const double theta = angle_base / static_cast<double>(L);
  *v = s * (s + s);
  *w = std::sin(theta + theta);
}

// The same, its sine taken here.
inline void pass_steps(double angle_base, int L, double *v, double *w) {
  pass_steps_from_sine(std::sin(angle_base / static_cast<double>(L)), angle_base, L, v, w);
}

// The step values of every pass, with the angle base of the direction (0
// counts as forward): pass 0's only when `pass0` (else 0), the later
// passes' from `later` when given. A pass on groups of f points has only
// offset 0, which turns by nothing: its step is never used (0), and its two
// sines are left out. The steps are zeroed in this loop, not a loop of
// their own, which the compiler turns into memset calls that cost a short
// transform a noticeable share of its time (docs/benchmarks.md, "Why the kernels are shaped so").
//
// A sine is taken once per argument: after a radix-2 pass on groups of L,
// the next pass's theta, angle_base / (L/2), is the very double
// (angle_base / L) + (angle_base / L) whose sine the radix-2 pass took as
// its w (the quotients differ only in the exponent, and the doubling is
// exact), so that sine is reused. pass0_sine, when not null, is sin(angle_base / n)
// already taken by the caller (the split step's w on the same argument).
// tests/kernels/sine_reuse_test.cpp compares the bits for every length.
inline void plan_steps(int direction, bool pass0, const fft_later_rotations *later,
                       pass_plan *plan, const double *pass0_sine = nullptr) {
  const double angle_base = direction < 0 ? -kPi : kPi;
  const double *known = pass0_sine;  // sin(angle_base / length[p]), or null
  for (int p = 0; p < plan->count; ++p) {
    plan->v[p] = plan->w[p] = 0.0;
    if (p > 0 && later != nullptr) {
      plan->v[p] = later->v[p];
      plan->w[p] = later->w[p];
      known = nullptr;
      continue;
    }
    if ((p > 0 || pass0) && plan->length[p] > plan->factor[p]) {
      if (known != nullptr)
        pass_steps_from_sine(*known, angle_base, plan->length[p], &plan->v[p], &plan->w[p]);
      else
        pass_steps(angle_base, plan->length[p], &plan->v[p], &plan->w[p]);
      known = plan->factor[p] == 2 ? &plan->w[p] : nullptr;
    } else {
      known = nullptr;
    }
  }
}

// The first pass on groups of at most kLocalLength points.
inline int first_local_pass(const pass_plan &plan) {
  int local = 1;
  while (local < plan.count && plan.length[local] > kLocalLength) ++local;
  return local;
}

// Doubles of pass p's table on short groups (see pass_chains.h): six rows
// of S offsets for radix 4, two for radix 2.
inline int pass_table_doubles(const pass_plan &plan, int p) {
  const int f = plan.factor[p];
  return (f == 4 ? 6 : 2) * (plan.length[p] / f);
}

// Offsets of pass 1 made in pass 0's shadow when pass 1 sweeps.
inline int ahead_offsets(const pass_plan &plan) {
  const int S1 = plan.length[1] / 4;
  return S1 < kAheadOffsets ? S1 : kAheadOffsets;
}

// Doubles that the tables of start_later take: those of the passes on
// short groups, then pass 1's first offsets (c1 and s1) when it sweeps.
inline int later_table_doubles(const pass_plan &plan, int *local_doubles) {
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
// Kept out of line, as a call: it runs once per transform, and inlined into
// both vector widths' drivers it only makes them longer.
[[gnu::noinline]] inline void start_later(const pass_plan &plan, bool forward, double *tables,
                                          double *ahead_table, fft_later_rotations *r) {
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

// Short transforms, up to kShortLength points: offset by offset in the
// order the passes are written, the rotation steps interleaved with the
// butterflies they feed; tables and vectors would cost more than they save.
// Where the two cross depends on the processor: in whole calls of 128
// values (a transform of 64 points) the vector code took 0.95× / 0.91× the
// short code's time for "FFT" / "IFFT" on an Intel Xeon, and 1.10× / 1.05×
// on an AMD EPYC; at 32 points the short code is as fast or faster on both
// (docs/benchmarks.md, "Why the kernels are shaped so").
constexpr int kShortLength = 32;
// AVX-512's vectors (where the CPU has them) from this length on: up to a
// fifth faster than AVX2's on long transforms, about even up to 256 points,
// where the passes on the shortest groups, which take AVX2's vectors
// anyway, are much of the work; AVX2's were 3-7 % slower in whole calls at
// 512 and 1024 points (docs/benchmarks.md, "Why the kernels are shaped so").
constexpr int kWideLength = 512;
// Longer transforms are multiples of 16 and so start with a radix-4 pass,
// which run_passes hands to first_pass4.
static_assert(kShortLength >= 8);

}  // namespace pow2

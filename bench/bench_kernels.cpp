// The kernels alone, with their input restored outside the timed region, and
// the serial parts that bound them: the rotation recurrence of fft_pow2's
// first pass, the split step's recurrence and the chirp's sines and cosines.
//
// Lengths are those the entries hand the kernels for a real length n: for a
// power of two fft_pow2 of n/2; for another even n chirpz_dft of n/2 in E
// (the power of two at least n); for an odd n of 100 and more chirpz_dft of n
// in 2E; real_split_merge of n/2 for every even n; the direct sums for odd n
// below 100. Each benchmark takes the real length n as its argument, so its
// row lines up with the module's and the peers'.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_inputs.h"
#include "kernels/chirpz_dft.h"
#include "kernels/fft_pow2.h"
#include "kernels/real_split_merge.h"
#include "numeric/constants.h"
#include "transform/direct_eval.h"

namespace {

// Copies of a complex input of `len` values, one pair of arrays per slot.
struct Slots {
  std::vector<double> x_re, x_im;                  // the input, kept
  std::vector<bench::line_vector> re, im;           // the working copies
  Slots(int64_t len, int64_t size, int count)
      : x_re(bench::signal(len, 11)), x_im(bench::signal(len, 12)),
        re(count, bench::line_vector(size)), im(count, bench::line_vector(size)) {}
  void restore(int s) {
    std::memcpy(re[s].data(), x_re.data(), x_re.size() * sizeof(double));
    std::memcpy(im[s].data(), x_im.data(), x_im.size() * sizeof(double));
  }
};

void kernel_fft_pow2(benchmark::State &state) {
  const int64_t n = state.range(0);
  const int len = static_cast<int>(n / 2);
  Slots slots(len, len, bench::slots_for(2 * len));
  bench::run_restoring(
      state, static_cast<int>(slots.re.size()), [&](int s) { slots.restore(s); },
      [&](int s) { benchmark::DoNotOptimize(fft_pow2(slots.re[s].data(), slots.im[s].data(), len, +1)); });
  bench::report(state, n);
}

// (chirp length, convolution length) for a real length n, as the entries choose.
void chirp_lengths(int64_t n, int *len, int *m) {
  const int64_t e = bench::pow2_at_least(n);
  *len = static_cast<int>(n % 2 == 0 ? n / 2 : n);
  *m = static_cast<int>(n % 2 == 0 ? e : 2 * e);
}

void kernel_chirpz_dft(benchmark::State &state) {
  const int64_t n = state.range(0);
  int len = 0, m = 0;
  chirp_lengths(n, &len, &m);
  Slots slots(len, m, bench::slots_for(2 * m));
  bench::line_vector wr(m), wi(m);
  // As "FFT" calls it: the result's room (2 np doubles) keeps the chirp of
  // the outputs it reads, and for odd n only the np outputs it reads are
  // finished.
  std::vector<double> keep(2 * (n / 2 + 1));
  const int rows = n % 2 == 0 ? len : static_cast<int>(n / 2 + 1);
  const chirpz_options options{.rows = rows, .keep = keep.data(),
                               .keep_room = static_cast<int>(keep.size())};
  bench::run_restoring(
      state, static_cast<int>(slots.re.size()), [&](int s) { slots.restore(s); },
      [&](int s) {
        benchmark::DoNotOptimize(chirpz_dft_with(slots.re[s].data(), slots.im[s].data(),
                                                 wr.data(), wi.data(), len, m, +1, options));
      });
  bench::report(state, n);
}

// chirpz_dft's three transforms of the convolution length m alone, as it
// runs them (two forward ones in one call, left unordered, then the
// inverse, reordered),
// with every first-pass rotation made ahead outside the timing: the
// convolution's butterflies and reordering, without the chirp's sines and
// cosines, the padding, the products or any rotation chain.
void kernel_chirpz_transforms(benchmark::State &state) {
  const int64_t n = state.range(0);
  int len = 0, m = 0;
  chirp_lengths(n, &len, &m);
  const int count = bench::slots_for(4 * m);
  Slots slots(m, m, 2 * count);  // slot s and slot s + count: the two sequences
  std::vector<double> table(m / 2);
  fft_first_rotations first;
  fft_first_rotations_begin(&first, m, table.data(), static_cast<int>(table.size()));
  while (fft_first_rotations_step(&first)) {
  }
  bench::run_restoring(
      state, count,
      [&](int s) {
        slots.restore(s);
        slots.restore(s + count);
      },
      [&](int s) {
        double *re = slots.re[s].data(), *im = slots.im[s].data();
        double *filter_re = slots.re[s + count].data(), *filter_im = slots.im[s + count].data();
        benchmark::DoNotOptimize(fft_pow2_with(filter_re, filter_im, m, +1,
                                               {.first = &first,
                                                .unordered = true,
                                                .second = {re, im}}));
        benchmark::DoNotOptimize(fft_pow2_with(re, im, m, -1, {.first = &first}));
      });
  bench::report(state, n);
}

void kernel_real_split_merge(benchmark::State &state) {
  const int64_t n = state.range(0);
  const int len = static_cast<int>(n / 2);
  Slots slots(len + 1, len + 1, bench::slots_for(2 * len));
  bench::run_restoring(
      state, static_cast<int>(slots.re.size()), [&](int s) { slots.restore(s); },
      [&](int s) { real_split_merge(slots.re[s].data(), slots.im[s].data(), len, +1); });
  bench::report(state, n);
}

// The direct method of "FFT", as the entry calls it: every returned row,
// several frequencies side by side.
void kernel_direct_sums(benchmark::State &state) {
  const int64_t n = state.range(0);
  const std::vector<double> x = bench::signal(n);
  const int np = static_cast<int>(n / 2 + 1);
  std::vector<double> re(np), im(np);
  const double d = kTwoPi / static_cast<double>(n);
  for (auto _ : state) {
    dft_frequencies(x.data(), static_cast<int>(n), d, np, re.data(), im.data());
    benchmark::ClobberMemory();
  }
  bench::report(state, n);
}

// ---- serial parts -------------------------------------------------------
// Each repeats one chain of dependent operations of a kernel, with the same
// operations, to show what the chain alone costs: no reordering of the work
// can go below it.

// fft_pow2's first pass over L = n/2 values: L/4 rotation steps, each
// waiting for the one before (the magnitude correction's division where its
// factor is not exactly 1), the step the kernel takes (fft_rotate).
void serial_rotation_recurrence(benchmark::State &state) {
  const int64_t n = state.range(0);
  const int64_t steps = n / 8;
  const double theta = kPi / static_cast<double>(n / 2);
  const double g = std::sin(theta);
  const double v = g * (g + g);
  const double w = std::sin(theta + theta);
  for (auto _ : state) {
    double c = 1.0, s = 0.0;
    for (int64_t i = 0; i < steps; ++i) fft_rotate(&c, &s, v, w);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(s);
  }
  state.counters["steps"] = static_cast<double>(steps);
  bench::report(state, n);
}

// real_split_merge over L = n/2: L/2 + 1 steps of its own recurrence, its
// rotation in registers from step to step as the kernels run it (the chain
// the forward split runs beside the transform).
void serial_split_recurrence(benchmark::State &state) {
  const int64_t n = state.range(0);
  split_rotations rotations;
  std::vector<double> table(static_cast<size_t>(n / 2 + 2));
  for (auto _ : state) {
    split_rotations_begin_table(&rotations, static_cast<int>(n / 2), table.data());
    split_rotations_finish(&rotations);
    benchmark::DoNotOptimize(rotations.c);
    benchmark::DoNotOptimize(rotations.s);
  }
  state.counters["steps"] = static_cast<double>(rotations.steps);
  bench::report(state, n);
}

// chirpz_dft's sines and cosines: a sine and a cosine of (pi*i)*i/len for
// every index, taken once and kept (2 len calls).
void serial_chirp_trig(benchmark::State &state) {
  const int64_t n = state.range(0);
  int len = 0, m = 0;
  chirp_lengths(n, &len, &m);
  std::vector<double> c(len), s(len);
  for (auto _ : state) {
    for (int i = 0; i < len; ++i) {
      const double di = static_cast<double>(i);
      const double theta = (kPi * di) * di / static_cast<double>(len);
      c[i] = std::cos(theta);
      s[i] = std::sin(theta);
    }
    benchmark::ClobberMemory();
  }
  state.counters["calls"] = 2.0 * len;
  bench::report(state, n);
}

void pow2_args(benchmark::internal::Benchmark *b) {
  for (int64_t n : bench::real_lengths()) {
    if ((n & (n - 1)) == 0) b->Arg(n);
  }
}
void chirp_args(benchmark::internal::Benchmark *b) {
  for (int64_t n : bench::real_lengths()) {
    if ((n & (n - 1)) != 0 && (n % 2 == 0 || n >= 100)) b->Arg(n);
  }
}
void even_args(benchmark::internal::Benchmark *b) {
  for (int64_t n : bench::real_lengths()) {
    if (n % 2 == 0) b->Arg(n);
  }
}
void direct_args(benchmark::internal::Benchmark *b) {
  for (int64_t n : bench::real_lengths()) {
    if (n % 2 == 1 && n < 100) b->Arg(n);
  }
}

}  // namespace

BENCHMARK(kernel_fft_pow2)->Apply(pow2_args);
BENCHMARK(kernel_chirpz_dft)->Apply(chirp_args);
BENCHMARK(kernel_chirpz_transforms)->Apply(chirp_args);
BENCHMARK(kernel_real_split_merge)->Apply(even_args);
BENCHMARK(kernel_direct_sums)->Apply(direct_args);
BENCHMARK(serial_rotation_recurrence)->Apply(pow2_args);
BENCHMARK(serial_split_recurrence)->Apply(even_args);
BENCHMARK(serial_chirp_trig)->Apply(chirp_args);

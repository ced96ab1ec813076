// The peers on the same inputs: FFTW (double) real-to-complex, complex-to-real
// and complex, each with an ESTIMATE and a MEASURE plan made outside the
// timing, and KissFFT in double (the C++ header kissfft.hh; Debian's C
// library is float only).
//
// Inputs the peer overwrites (FFTW's c2r destroys its input) are restored
// outside the timed region like the kernels'; the others run out of place on
// an input that stays as it is.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kissfft.hh>

#include <complex>
#include <cstring>
#include <vector>

#include "bench/bench_inputs.h"

namespace {

using cpx = std::complex<double>;

void fftw_r2c(benchmark::State &state, unsigned flags) {
  const int n = static_cast<int>(state.range(0));
  double *in = fftw_alloc_real(n);
  fftw_complex *out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, flags);
  const std::vector<double> x = bench::signal(n);
  std::memcpy(in, x.data(), sizeof(double) * n);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  bench::report(state, n);
}

// c2r of the spectrum of the signal, restored before each use (c2r destroys
// its input).
void fftw_c2r(benchmark::State &state, unsigned flags) {
  const int n = static_cast<int>(state.range(0));
  const int np = n / 2 + 1;
  const int slots = bench::slots_for(2 * np);
  std::vector<fftw_complex *> in(slots);
  for (fftw_complex *&p : in) p = fftw_alloc_complex(np);
  double *out = fftw_alloc_real(n);
  fftw_plan plan = fftw_plan_dft_c2r_1d(n, in[0], out, flags);

  std::vector<double> spectrum(2 * static_cast<size_t>(np));
  {
    const std::vector<double> x = bench::signal(n);
    double *tmp_in = fftw_alloc_real(n);
    fftw_complex *tmp_out = fftw_alloc_complex(np);
    fftw_plan fwd = fftw_plan_dft_r2c_1d(n, tmp_in, tmp_out, FFTW_ESTIMATE);
    std::memcpy(tmp_in, x.data(), sizeof(double) * n);
    fftw_execute(fwd);
    std::memcpy(spectrum.data(), tmp_out, sizeof(fftw_complex) * np);
    fftw_destroy_plan(fwd);
    fftw_free(tmp_in);
    fftw_free(tmp_out);
  }
  bench::run_restoring(
      state, slots,
      [&](int s) { std::memcpy(in[s], spectrum.data(), sizeof(fftw_complex) * np); },
      [&](int s) { fftw_execute_dft_c2r(plan, in[s], out); });
  fftw_destroy_plan(plan);
  for (fftw_complex *p : in) fftw_free(p);
  fftw_free(out);
  bench::report(state, n);
}

// Complex forward transform of n values, out of place.
void fftw_complex_dft(benchmark::State &state, unsigned flags) {
  const int n = static_cast<int>(state.range(0));
  fftw_complex *in = fftw_alloc_complex(n);
  fftw_complex *out = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, flags);
  const std::vector<double> x = bench::signal(2 * static_cast<int64_t>(n));
  std::memcpy(in, x.data(), sizeof(fftw_complex) * n);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  bench::report(state, n);
}

// KissFFT's real transform: a complex transform of n/2 plus its own split
// step, for even n; odd n take the complex transform of n with zero
// imaginary parts (kissfft.hh has no real transform of odd length).
void kissfft_real(benchmark::State &state) {
  const int64_t n = state.range(0);
  const std::vector<double> x = bench::signal(n);
  if (n % 2 == 0) {
    const kissfft<double> fft(static_cast<size_t>(n / 2), false);
    std::vector<cpx> out(static_cast<size_t>(n / 2));
    for (auto _ : state) {
      fft.transform_real(x.data(), out.data());
      benchmark::ClobberMemory();
    }
  } else {
    const kissfft<double> fft(static_cast<size_t>(n), false);
    std::vector<cpx> in(x.begin(), x.end()), out(static_cast<size_t>(n));
    for (auto _ : state) {
      fft.transform(in.data(), out.data());
      benchmark::ClobberMemory();
    }
  }
  bench::report(state, n);
}

void kissfft_complex(benchmark::State &state) {
  const int64_t n = state.range(0);
  const kissfft<double> fft(static_cast<size_t>(n), false);
  const std::vector<double> x = bench::signal(2 * n);
  std::vector<cpx> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) in[i] = cpx(x[2 * i], x[2 * i + 1]);
  for (auto _ : state) {
    fft.transform(in.data(), out.data());
    benchmark::ClobberMemory();
  }
  bench::report(state, n);
}

// Complex lengths: those of the real lengths, and the lengths the kernels
// run for them: n/2 for every even n (2^3 .. 2^19 and the chirp lengths of
// the other even n; the odd n are chirp lengths themselves).
void complex_args(benchmark::internal::Benchmark *b) {
  bench::real_lengths_args(b);
  for (int64_t n : bench::real_lengths()) {
    const int64_t half = n / 2;
    bool listed = n % 2 == 1;
    for (int64_t m : bench::real_lengths()) listed = listed || m == half;
    if (!listed) b->Arg(half);
  }
}

}  // namespace

BENCHMARK_CAPTURE(fftw_r2c, estimate, FFTW_ESTIMATE)->Apply(bench::real_lengths_args);
BENCHMARK_CAPTURE(fftw_r2c, measure, FFTW_MEASURE)->Apply(bench::real_lengths_args);
BENCHMARK_CAPTURE(fftw_c2r, estimate, FFTW_ESTIMATE)->Apply(bench::real_lengths_args);
BENCHMARK_CAPTURE(fftw_c2r, measure, FFTW_MEASURE)->Apply(bench::real_lengths_args);
BENCHMARK_CAPTURE(fftw_complex_dft, estimate, FFTW_ESTIMATE)->Apply(complex_args);
BENCHMARK_CAPTURE(fftw_complex_dft, measure, FFTW_MEASURE)->Apply(complex_args);
BENCHMARK(kissfft_real)->Apply(bench::real_lengths_args);
BENCHMARK(kissfft_complex)->Apply(complex_args);

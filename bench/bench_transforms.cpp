// Speed of kelifft against FFTW and KissFFT.
//
//   complex/*  the in-place power-of-two kernel and the chirp-z kernel on split
//              arrays, against FFTW's complex DFT (double, interleaved,
//              FFTW_MEASURE plan made once) and KissFFT's (float).
//   real/*     "FFT" of a real vector the way a program calls it: through the
//              reference host and the loaded module (argument copy, checks,
//              scratch block, packing included), against FFTW r2c and
//              KissFFT's real transform (even lengths only).
//
// Run: cmake --preset bench && cmake --build --preset bench -j && build/bench/bench/bench_transforms
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "kernels/chirpz_dft.h"
#include "kernels/fft_pow2.h"
#include "refhost/refhost.h"

namespace {

// Seeding the generator with n gives each length the same values on every run and in every
// benchmark of that length, uniform in [-1, 1).
std::vector<double> signal(int n) {
  std::mt19937 gen(n);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(n);
  for (double &v : x) v = dist(gen);
  return x;
}

// Returns the smallest power of two not below n. For n = 1000 the chirp-z call needs 2n - 1 =
// 1999, which gives 2048; any n of 1 or less gives 1.
int pow2_at_least(int n) {
  int m = 1;
  while (m < n) m *= 2;
  return m;
}

void report(benchmark::State &state, int n) {
  // Items per second then counts one point per element per iteration.
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["n"] = n;
}

// ---- complex transforms -------------------------------------------------

void complex_kelifft_pow2(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> re = signal(n), im = signal(n);
  for (auto _ : state) {
    // The kernel works in place on re and im and nothing is restored between iterations, so the
    // loop times the kernel alone.
    benchmark::DoNotOptimize(fft_pow2(re.data(), im.data(), n, +1));
    benchmark::ClobberMemory();
  }
  report(state, n);
}

void complex_kelifft_chirpz(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  // The padded length passed to chirpz_dft: for n = 100001, 2n - 1 = 200001 rounds up to 262144.
  const int m = pow2_at_least(2 * n - 1);
  std::vector<double> re(m), im(m), wr(m), wi(m);
  const std::vector<double> x = signal(n);
  for (auto _ : state) {
    // Both copies are inside the timed loop, so this timing includes reloading the first n entries
    // of re and im.
    std::copy(x.begin(), x.end(), re.begin());
    std::copy(x.begin(), x.end(), im.begin());
    benchmark::DoNotOptimize(chirpz_dft(re.data(), im.data(), wr.data(), wi.data(), n, m, +1));
    benchmark::ClobberMemory();
  }
  report(state, n);
}

void complex_fftw(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto *data = fftw_alloc_complex(n);
  // FFTW_MEASURE may overwrite the array while it plans, so the array is filled only after the
  // plan exists.
  fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  // Takes 2n values: even indices become real parts and odd indices imaginary parts.
  const std::vector<double> x = signal(2 * n);
  for (int i = 0; i < n; ++i) {
    data[i][0] = x[2 * i];
    data[i][1] = x[2 * i + 1];
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
  report(state, n);
}

void complex_kissfft_float(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  // A second argument of 1 asks for the inverse transform, the same direction as FFTW_BACKWARD
  // above.
  kiss_fft_cfg cfg = kiss_fft_alloc(n, 1, nullptr, nullptr);
  std::vector<kiss_fft_cpx> in(n), out(n);
  const std::vector<double> x = signal(2 * n);
  for (int i = 0; i < n; ++i) in[i] = {static_cast<float>(x[2 * i]), static_cast<float>(x[2 * i + 1])};
  for (auto _ : state) {
    kiss_fft(cfg, in.data(), out.data());
    benchmark::ClobberMemory();
  }
  kiss_fft_free(cfg);
  report(state, n);
}

// ---- real transforms ----------------------------------------------------

void real_kelifft_module(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  refhost::Host host;
  std::string error;
  // If the module fails to load, only this benchmark is skipped, with the host's message; the
  // other benchmarks still run.
  if (refhost::host_open(host, KELIFFT_MODULE_PATH, &error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  refhost::Matrix argument;
  argument.rows = n;
  argument.cols = 1;
  argument.values = signal(n);
  refhost::Matrix result;
  for (auto _ : state) {
    host.calls.clear();  // the host's books would otherwise grow without end
    int32_t status = 0;
    // The status and the result are not checked; only the time of the whole call through the host
    // counts.
    benchmark::DoNotOptimize(refhost::host_call(host, "FFT", argument, &result, &status, &error));
  }
  refhost::host_close(host);
  report(state, n);
}

void real_fftw(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  double *in = fftw_alloc_real(n);
  // An r2c transform writes n/2 + 1 complex values, for example 50 for n = 99.
  fftw_complex *out = fftw_alloc_complex(n / 2 + 1);
  // The plan is made before the input is copied in because measuring may overwrite the array.
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  const std::vector<double> x = signal(n);
  std::copy(x.begin(), x.end(), in);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  report(state, n);
}

void real_kissfft_float(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  // Odd lengths are skipped. The registrations below already leave out 99 and 100001 for this
  // benchmark.
  if (n % 2 != 0) {
    state.SkipWithError("KissFFT's real transform takes even lengths only");
    return;
  }
  // A second argument of 0 selects the forward real transform.
  kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  std::vector<float> in(n);
  std::vector<kiss_fft_cpx> out(n / 2 + 1);
  const std::vector<double> x = signal(n);
  for (int i = 0; i < n; ++i) in[i] = static_cast<float>(x[i]);
  for (auto _ : state) {
    kiss_fftr(cfg, in.data(), out.data());
    benchmark::ClobberMemory();
  }
  kiss_fftr_free(cfg);
  report(state, n);
}

}  // namespace

// The power-of-two kernel runs only on powers of two; the chirp-z kernel takes the other lengths,
// 1000 and 100001, which FFTW and KissFFT also run.
BENCHMARK(complex_kelifft_pow2)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(complex_fftw)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Arg(1000)->Arg(100001);
BENCHMARK(complex_kissfft_float)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Arg(1000)->Arg(100001);
BENCHMARK(complex_kelifft_chirpz)->Arg(1000)->Arg(100001);

BENCHMARK(real_kelifft_module)->Arg(99)->Arg(1000)->Arg(1 << 16)->Arg(100000)->Arg(100001);
BENCHMARK(real_fftw)->Arg(99)->Arg(1000)->Arg(1 << 16)->Arg(100000)->Arg(100001);
BENCHMARK(real_kissfft_float)->Arg(1000)->Arg(1 << 16)->Arg(100000);

BENCHMARK_MAIN();

// "FFT" and "IFFT" the way a program calls them: through the reference host
// and the loaded module (checks, result and scratch block, packing, kernels),
// the host running as kelhost does (no fills: the matrices stay where the
// caller has them). Plus the host's own share of a call: a call the module
// refuses at its first check (the host's books), and a call whose scratch
// block the host refuses (also the result, which the host creates, and the
// bound E): the host's share without and with its result, but no transform.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "bench/bench_inputs.h"
#include "refhost/refhost.h"

namespace {

// An interpreter keeps its heap's pages from call to call; the C library's
// allocator would instead map every block of a large transform afresh and
// return it on release, so that page faults on the host's blocks (then an
// argument copy, the result and the scratch block) took a third of a call
// at 2^20. Here every block
// comes from the heap (no block is mapped on its own: a mapping threshold
// could not help, since glibc takes none above 32 MB, and the scratch block
// of 10^6 points is 32 MB and a header), and the heap keeps what is freed.
const bool kHeapKeepsPages = [] {
  return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
}();

// The module this run loads: the one built with the benchmarks, or the one
// KELIFFT_BENCH_MODULE names, so that two builds of the module can be
// compared with one benchmark binary, run after run in turn.
const char *module_path() {
  const char *chosen = std::getenv("KELIFFT_BENCH_MODULE");
  return chosen != nullptr && *chosen != '\0' ? chosen : KELIFFT_MODULE_PATH;
}

// One open host for the whole run (opening loads the module); null when the
// module does not load. It fills no block with marker patterns, as kelhost
// and a real interpreter do not: those fills are for the tests.
refhost::Host *host() {
  static refhost::Host *h = [] {
    auto *made = new refhost::Host;
    made->poison = false;
    std::string error;
    if (refhost::host_open(*made, module_path(), &error) != 0) {
      delete made;
      return static_cast<refhost::Host *>(nullptr);
    }
    return made;
  }();
  return h;
}

refhost::Matrix column(const std::vector<double> &x) {
  refhost::Matrix m;
  m.rows = static_cast<int32_t>(x.size());
  m.cols = 1;
  m.values = x;
  return m;
}

// Calls `name` on `argument` once per iteration. The host's books are cleared
// after every call (they would otherwise grow without end); that costs a few
// nanoseconds and is timed with the call.
void call_loop(benchmark::State &state, const char *name, const refhost::Matrix &argument,
               int32_t expected_status, const refhost::Faults &faults = {}) {
  if (host() == nullptr) {
    state.SkipWithError((std::string("the module does not load: ") + module_path()).c_str());
    return;
  }
  refhost::Host &h = *host();
  h.faults = faults;
  refhost::Matrix result;
  std::string error;
  int32_t status = 0;
  for (auto _ : state) {
    if (refhost::host_call(h, name, argument, &result, &status, &error) != 0) status = -1;
    benchmark::DoNotOptimize(result.values.data());
    refhost::host_reset_books(h);
  }
  h.faults = refhost::Faults{};
  if (status != expected_status) {
    state.SkipWithError(("unexpected status " + std::to_string(status)).c_str());
  }
}

void module_fft(benchmark::State &state) {
  const int64_t n = state.range(0);
  call_loop(state, "FFT", column(bench::signal(n)), 0);
  bench::report(state, n);
}

// The spectrum of the signal, as "FFT" returns it: its last imaginary part
// gives back the length n.
void module_ifft(benchmark::State &state) {
  const int64_t n = state.range(0);
  refhost::Matrix spectrum;
  std::string error;
  int32_t status = -1;
  if (host() == nullptr ||
      refhost::host_call(*host(), "FFT", column(bench::signal(n)), &spectrum, &status, &error) != 0 ||
      status != KELI_STATUS_OK) {
    state.SkipWithError("FFT failed or the module does not load");
    return;
  }
  refhost::host_reset_books(*host());
  call_loop(state, "IFFT", spectrum, 0);
  bench::report(state, n);
}

// A 2 x n/2 matrix: "FFT" returns status 6 right after fetching it.
void host_refused_call(benchmark::State &state) {
  const int64_t n = state.range(0);
  refhost::Matrix m = column(bench::signal(n));
  m.rows = 2;
  m.cols = static_cast<int32_t>(n / 2);
  call_loop(state, "FFT", m, 6);
  bench::report(state, n);
}

// "FFT" with the scratch block refused: status 1 after the result is made.
void host_call_without_scratch(benchmark::State &state) {
  const int64_t n = state.range(0);
  refhost::Faults faults;
  faults.fail_alloc = true;
  call_loop(state, "FFT", column(bench::signal(n)), 1, faults);
  bench::report(state, n);
}

}  // namespace

BENCHMARK(module_fft)->Apply(bench::real_lengths_args);
BENCHMARK(module_ifft)->Apply(bench::real_lengths_args);
BENCHMARK(host_refused_call)->Apply(bench::real_lengths_args);
BENCHMARK(host_call_without_scratch)->Apply(bench::real_lengths_args);

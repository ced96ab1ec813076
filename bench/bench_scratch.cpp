// Where a transform's scratch block comes from, measured on "FFT" of 2^20
// and 10^6 values called again and again behind one host core, as an
// interpreter calls it: a fresh block from the C library each call (what
// the reference host did), one block kept from call to call, a fresh
// mapping advised for huge pages each call, and the host core's pool (kept,
// and advised when fresh). The result's storage is kept in every row, so
// the rows differ in the scratch block alone; the last row is the reference
// host as kelhost runs it (the fills off), result and all.
//
// No mallopt here: the C library maps a block this large afresh and returns
// it on release, as it does in kelhost.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "host/host_abi.h"
#include "hostcore/block_pool.h"
#include "hostcore/host_core.h"
#include "refhost/refhost.h"

namespace {

enum class Scratch { kFresh, kKept, kHugeFresh, kPool };

struct BenchStorage final : hostcore::Storage {
  explicit BenchStorage(Scratch kind) : kind(kind) {}
  ~BenchStorage() {
    if (kept != nullptr) std::free(kept);
  }

  hostcore::Argument argument(int) noexcept override {
    return {static_cast<int32_t>(input.size()), 1, -1, input.data()};
  }
  double *create_result(int32_t rows, int32_t cols) noexcept override {
    result.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    return result.data();
  }
  double *result_data() noexcept override { return result.data(); }
  void *allocate_scratch(int64_t bytes) noexcept override {
    const auto size = static_cast<std::size_t>(bytes);
    switch (kind) {
      case Scratch::kFresh: {
        void *data = nullptr;
        return posix_memalign(&data, KELI_SCRATCH_ALIGNMENT, size) == 0 ? data : nullptr;
      }
      case Scratch::kKept:
        if (kept == nullptr || kept_bytes < size) {
          std::free(kept);
          kept = nullptr;
          if (posix_memalign(&kept, KELI_SCRATCH_ALIGNMENT, size) != 0) return nullptr;
          kept_bytes = size;
        }
        return kept;
      case Scratch::kHugeFresh: {
        mapped_bytes = size;
        void *data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) return nullptr;
        hostcore::advise_huge_pages(data, size);
        return data;
      }
      case Scratch::kPool:
        return hostcore::pool_take(pool, size);
    }
    return nullptr;
  }
  bool release_scratch(void *block, std::string *) noexcept override {
    switch (kind) {
      case Scratch::kFresh:
        std::free(block);
        break;
      case Scratch::kKept:
        break;
      case Scratch::kHugeFresh:
        munmap(block, mapped_bytes);
        break;
      case Scratch::kPool:
        return hostcore::pool_give(pool, block);
    }
    return true;
  }

  Scratch kind;
  std::vector<double> input;
  std::vector<double> result;
  void *kept = nullptr;
  std::size_t kept_bytes = 0;
  std::size_t mapped_bytes = 0;
  hostcore::BlockPool pool;
};

void core_fft(benchmark::State &state, Scratch kind) {
  BenchStorage storage(kind);
  storage.input = bench::signal(state.range(0));
  hostcore::Core core;
  core.storage = &storage;
  std::string error;
  if (hostcore::core_open(core, KELIFFT_MODULE_PATH, &error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int fft = hostcore::core_function(core, "FFT");
  int32_t status = 0;
  for (auto _ : state) {
    if (hostcore::core_call(core, fft, &status, &error) != 0 || status != KELI_STATUS_OK) {
      state.SkipWithError("FFT failed");
      break;
    }
    benchmark::DoNotOptimize(storage.result.data());
  }
}

void refhost_fft(benchmark::State &state) {
  refhost::Host host;
  host.poison = false;
  std::string error;
  if (refhost::host_open(host, KELIFFT_MODULE_PATH, &error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  refhost::Matrix argument;
  argument.values = bench::signal(state.range(0));
  argument.rows = static_cast<int32_t>(argument.values.size());
  argument.cols = 1;
  refhost::Matrix result;
  int32_t status = 0;
  for (auto _ : state) {
    if (refhost::host_call(host, "FFT", argument, &result, &status, &error) != 0 || status != 0) {
      state.SkipWithError("FFT failed");
      break;
    }
    refhost::host_reset_books(host);
    benchmark::DoNotOptimize(result.values.data());
  }
}

void lengths(benchmark::internal::Benchmark *b) {
  b->Arg(1 << 20)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(core_fft, fresh, Scratch::kFresh)->Apply(lengths);
BENCHMARK_CAPTURE(core_fft, kept, Scratch::kKept)->Apply(lengths);
BENCHMARK_CAPTURE(core_fft, huge_fresh, Scratch::kHugeFresh)->Apply(lengths);
BENCHMARK_CAPTURE(core_fft, pool, Scratch::kPool)->Apply(lengths);
BENCHMARK(refhost_fft)->Apply(lengths);

}  // namespace

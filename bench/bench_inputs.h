// What the benchmarks share: the lengths, the input signal, and the loop that
// restores a transform's input outside the timed region.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "host/host_abi.h"

namespace bench {

// An allocator whose blocks start where the hosts start a scratch block
// (KELI_SCRATCH_ALIGNMENT), so that the kernels alone run on arrays placed
// as they are inside a call.
template <class T>
struct LineAllocator {
  using value_type = T;
  LineAllocator() = default;
  template <class U>
  LineAllocator(const LineAllocator<U> &) {}
  T *allocate(std::size_t count) {
    void *block = nullptr;
    if (posix_memalign(&block, KELI_SCRATCH_ALIGNMENT, count * sizeof(T)) != 0) throw std::bad_alloc();
    return static_cast<T *>(block);
  }
  void deallocate(T *block, std::size_t) { std::free(block); }
  template <class U>
  bool operator==(const LineAllocator<U> &) const { return true; }
};
using line_vector = std::vector<double, LineAllocator<double>>;

// The real lengths every comparison runs: powers of two 2^4 .. 2^20, even
// lengths that are not powers of two, odd lengths on both sides of the
// direct method's limit.
inline std::vector<int64_t> real_lengths() {
  std::vector<int64_t> n;
  for (int e = 4; e <= 20; ++e) n.push_back(int64_t{1} << e);
  for (int64_t v : {100, 1000, 6000, 10000, 100000, 1000000}) n.push_back(v);
  for (int64_t v : {99, 101, 1001, 100001}) n.push_back(v);
  return n;
}

inline void real_lengths_args(benchmark::internal::Benchmark *b) {
  for (int64_t n : real_lengths()) b->Arg(n);
}

// Uniform values in [-1, 1), the same for every library at a length.
inline std::vector<double> signal(int64_t n, uint64_t seed = 1) {
  std::mt19937_64 gen(seed + static_cast<uint64_t>(n));
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(static_cast<size_t>(n));
  for (double &v : x) v = dist(gen);
  return x;
}

// Smallest power of two not below n.
inline int64_t pow2_at_least(int64_t n) {
  int64_t m = 1;
  while (m < n) m *= 2;
  return m;
}

// Runs `transform(slot)` once per iteration on one of `slots` prepared copies
// of the input. When every copy has been used, timing pauses while
// `restore(slot)` refills all of them, so that no transform runs on its own
// output (which grows into infinities and NaN over repeated in-place runs)
// and the copying is not timed. Several slots spread the pause over several
// transforms where one transform is short.
template <class Restore, class Transform>
void run_restoring(benchmark::State &state, int slots, Restore restore, Transform transform) {
  int next = slots;
  for (auto _ : state) {
    if (next == slots) {
      state.PauseTiming();
      for (int s = 0; s < slots; ++s) restore(s);
      next = 0;
      state.ResumeTiming();
    }
    transform(next++);
    benchmark::ClobberMemory();
  }
}

// Slots for a transform touching `doubles` doubles: enough copies to fill
// about 64 KB, at least one.
inline int slots_for(int64_t doubles) {
  const int64_t s = 8192 / (doubles > 0 ? doubles : 1);
  return static_cast<int>(s < 1 ? 1 : (s > 64 ? 64 : s));
}

inline void report(benchmark::State &state, int64_t n) {
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace bench

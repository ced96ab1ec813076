// Matrix values, scratch blocks and graves of the call in progress.
//
// With the fills on, every matrix and scratch block is its own malloc block
// of exactly the size asked for, so AddressSanitizer sees an overrun at its
// end, and a long one starts on a cache line. With the fills off (a host
// that trusts the module), a call in place leaves the matrices in the
// caller's vectors, and scratch comes from the Host's pool, which keeps its
// pages from call to call. Storage the host moves values away from, and
// scratch the module releases, becomes a grave: filled with kStalePoison,
// poisoned for AddressSanitizer when that is built in, and kept until the
// end of the call, when finish_call checks that the poison is still intact
// and frees it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "refhost/host_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define REFHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REFHOST_ASAN 1
#endif
#endif

#ifdef REFHOST_ASAN
#include <sanitizer/asan_interface.h>
#define REFHOST_POISON(data, bytes) ASAN_POISON_MEMORY_REGION(data, bytes)
#define REFHOST_UNPOISON(data, bytes) ASAN_UNPOISON_MEMORY_REGION(data, bytes)
#else
#define REFHOST_POISON(data, bytes) ((void)(data), (void)(bytes))
#define REFHOST_UNPOISON(data, bytes) ((void)(data), (void)(bytes))
#endif

namespace refhost {

namespace {

// Blocks from this size on start on a cache line, as the module prefers.
// Shorter ones come straight from malloc: posix_memalign takes 60-70 ns
// longer a block, more than a line start gains a transform that short
// (measured: 3 % of 4 us at 1024 points, so about even at 4 KB).
constexpr std::size_t kLineFrom = 4096;

// A block of exactly `bytes` (at least 1); freed with std::free.
void *allocate_bytes(std::size_t bytes) {
  if (bytes < kLineFrom) return std::malloc(bytes == 0 ? 1 : bytes);
  void *data = nullptr;
  if (posix_memalign(&data, KELI_SCRATCH_ALIGNMENT, bytes) != 0) return nullptr;
  return data;
}

void free_values(Values &values) {
  if (!values.borrowed && values.held.empty()) std::free(values.values);
  values = Values{};  // frees what it holds
}

// A scratch block back to where it came from.
void give_back(HostState &state, const Block &block) {
  if (block.pooled) {
    (void)hostcore::pool_give(state.pool, block.data);
  } else {
    std::free(block.data);
  }
}

// A block's address as the fault messages print it.
std::string address_of(const void *block) {
  char address[32];
  std::snprintf(address, sizeof address, "%p", block);
  return address;
}

}  // namespace

bool stale_access_traps() {
#ifdef REFHOST_ASAN
  return true;
#else
  return false;
#endif
}

void fill_pattern(void *data, std::size_t bytes, uint64_t pattern) {
  unsigned char *out = static_cast<unsigned char *>(data);
  unsigned char word[sizeof pattern];
  std::memcpy(word, &pattern, sizeof pattern);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = word[i % sizeof pattern];
}

bool pattern_intact(const void *data, std::size_t bytes, uint64_t pattern) {
  const unsigned char *in = static_cast<const unsigned char *>(data);
  unsigned char word[sizeof pattern];
  std::memcpy(word, &pattern, sizeof pattern);
  for (std::size_t i = 0; i < bytes; ++i)
    if (in[i] != word[i % sizeof pattern]) return false;
  return true;
}

bool store_argument(HostState &state, const Matrix &argument) {
  state.argument_values = Values{};
  state.argument_values.rows = argument.rows;
  state.argument_values.cols = argument.cols;
  state.argument_type = argument.type;
  if (!argument.has_data) return true;
  const std::size_t count = argument.values.size();
  if (state.in_place && count != 0) {
    // The module reads the caller's matrix, as an interpreter hands over its own.
    state.argument_values.values = const_cast<double *>(argument.values.data());
    state.argument_values.count = count;
    state.argument_values.borrowed = true;
    return true;
  }
  void *data = allocate_bytes(count * sizeof(double));
  if (data == nullptr) return false;
  if (count != 0) std::memcpy(data, argument.values.data(), count * sizeof(double));
  state.argument_values.values = static_cast<double *>(data);
  state.argument_values.count = count;
  return true;
}

double *HostState::create_result(int32_t rows, int32_t cols) noexcept {
  HostState &state = *this;
  if (host->faults.relocate) relocate(state, argument_values, "argument");
  if (host->faults.fail_create_result) return nullptr;
  const int64_t count = int64_t{rows} * cols;  // both below 2^31: no overflow in 64 bits
  const int64_t limit = host->max_block_bytes;
  if (count > limit / static_cast<int64_t>(sizeof(double))) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
  std::vector<double> held;  // a call in place makes the caller's vector itself
  void *data = nullptr;
  if (state.in_place && count != 0) {
    // In the storage of the caller's previous result when there is one: a
    // result of the same size is then neither allocated nor cleared.
    held = std::move(state.spare_values);
    try {
      if (held.capacity() < static_cast<std::size_t>(count)) {
        // Fresh storage (nothing of the old values is wanted): a large one
        // is advised for huge pages before resize's zero fill first touches it.
        std::vector<double> fresh;
        fresh.reserve(static_cast<std::size_t>(count));
        hostcore::advise_huge_pages(fresh.data(), bytes);
        held = std::move(fresh);
      }
      held.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
    data = held.data();
  } else {
    data = allocate_bytes(bytes);
    if (data == nullptr) return nullptr;
  }
  if (host->poison) fill_pattern(data, bytes, kUnfilledResult);
  // A second result in one call (the core has recorded the fault) replaces
  // the first, whose storage becomes a grave.
  if (result.values != nullptr) bury_values(state, result, "result");
  result.values = static_cast<double *>(data);
  result.held = std::move(held);
  result.count = static_cast<std::size_t>(count);
  result.rows = rows;
  result.cols = cols;
  return result.values;
}

void bury(HostState &state, void *data, std::size_t bytes, const char *what,
          std::vector<double> held) {
  if (data == nullptr) return;
  fill_pattern(data, bytes, kStalePoison);
  const bool malloc_block = held.empty();
  try {
    state.graves.push_back(Grave{data, bytes, what, std::move(held)});
  } catch (const std::bad_alloc &) {
    if (malloc_block) std::free(data);  // cannot watch it: give it back rather than leak it
    return;                             // (held values go with `held`)
  }
  REFHOST_POISON(data, bytes);
}

void bury_values(HostState &state, Values &values, const char *what) {
  if (!values.borrowed) {
    bury(state, values.values, values.count * sizeof(double), what, std::move(values.held));
  }
  values.values = nullptr;
  values.borrowed = false;
  values.held = {};
}

void relocate(HostState &state, Values &values, const char *what) {
  if (values.values == nullptr) return;
  const std::size_t bytes = values.count * sizeof(double);
  void *moved = allocate_bytes(bytes);
  if (moved == nullptr) return;  // stays where it is
  std::memcpy(moved, values.values, bytes);
  bury_values(state, values, what);
  values.values = static_cast<double *>(moved);
}

void hand_over_result(HostState &state, Matrix *result) {
  Values &made = state.result;
  result->rows = made.rows;
  result->cols = made.cols;
  result->type = -1;
  result->has_data = true;
  if (!made.held.empty()) {
    result->values = std::move(made.held);
    made.held = {};
    made.values = nullptr;
  } else {
    result->values.assign(made.values, made.values + made.count);
  }
}

void *HostState::allocate_scratch(int64_t bytes) noexcept {
  if (host->faults.relocate) {
    relocate(*this, argument_values, "argument");
    relocate(*this, result, "result");
  }
  if (host->faults.fail_alloc || bytes <= 0 || bytes > host->max_block_bytes) return nullptr;
  const auto size = static_cast<std::size_t>(bytes);
  const bool pooled = !host->poison;
  void *data = pooled ? hostcore::pool_take(pool, size) : allocate_bytes(size);
  if (data == nullptr) return nullptr;
  if (host->poison) fill_pattern(data, size, kFreshScratch);
  try {
    scratch.push_back(Block{data, size, pooled});
  } catch (const std::bad_alloc &) {
    give_back(*this, Block{data, size, pooled});
    return nullptr;
  }
  ++host->live_scratch;
  return data;
}

bool HostState::release_scratch(void *block, std::string *why) noexcept {
  HostState &state = *this;
  for (std::size_t i = 0; i < state.scratch.size(); ++i) {
    if (state.scratch[i].data != block) continue;
    const Block live = state.scratch[i];
    state.scratch.erase(state.scratch.begin() + static_cast<std::ptrdiff_t>(i));
    --state.host->live_scratch;
    // Kept (poisoned) until the end of the call: a second free of the same
    // address is then recognised, and a write after the free shows.
    if (state.host->poison) {
      bury(state, live.data, live.bytes, "released scratch");
    } else {
      give_back(state, live);
    }
    return true;
  }
  for (const Grave &grave : state.graves) {
    if (grave.data == block && std::strcmp(grave.what, "released scratch") == 0) {
      try {
        *why = "double free: host_free of " + address_of(block) + ", already released";
      } catch (...) {  // no words without memory; the refusal stands
      }
      return false;
    }
  }
  try {
    *why = "unknown block: host_free of " + address_of(block) + ", which host_alloc did not hand out";
  } catch (...) {
  }
  return false;
}

int finish_call(HostState &state) {
  for (const Grave &grave : state.graves) {
    REFHOST_UNPOISON(grave.data, grave.bytes);
    if (!pattern_intact(grave.data, grave.bytes, kStalePoison)) {
      hostcore::record_fault(*state.host, std::string("write through a stale pointer: the module wrote to ") +
                              grave.what + " storage after the host had " +
                              (std::strcmp(grave.what, "released scratch") == 0 ? "freed" : "moved") +
                              " it");
    }
    if (grave.held.empty()) std::free(grave.data);
  }
  state.graves.clear();  // frees the held values

  const int left = static_cast<int>(state.scratch.size());
  for (const Block &block : state.scratch) give_back(state, block);
  state.scratch.clear();
  state.host->live_scratch -= left;

  free_values(state.argument_values);
  free_values(state.result);
  state.spare_values = {};
  return left;
}

}  // namespace refhost

// Kept and mapped scratch blocks (see block_pool.h).
#include "hostcore/block_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "host/host_abi.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOSTCORE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTCORE_ASAN 1
#endif
#endif

#ifdef HOSTCORE_ASAN
#include <sanitizer/asan_interface.h>
#define HOSTCORE_POISON(data, bytes) ASAN_POISON_MEMORY_REGION(data, bytes)
#define HOSTCORE_UNPOISON(data, bytes) ASAN_UNPOISON_MEMORY_REGION(data, bytes)
#else
#define HOSTCORE_POISON(data, bytes) ((void)(data), (void)(bytes))
#define HOSTCORE_UNPOISON(data, bytes) ((void)(data), (void)(bytes))
#endif

namespace hostcore {

namespace {

std::size_t g_alive = 0;  // one thread per host, and the count is only for tests

// A mapping of whole huge pages starting on a huge-page boundary, so that
// every page of it can be a huge one: mapped one huge page larger, then
// trimmed at both ends.
void *map_huge(std::size_t bytes) {
  const std::size_t span = bytes + kHugeFrom;
  void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugeFrom - 1) & ~(uintptr_t{kHugeFrom} - 1);
  if (aligned != start) munmap(raw, aligned - start);
  const uintptr_t end = start + span, wanted_end = aligned + bytes;
  if (end != wanted_end) munmap(reinterpret_cast<void *>(wanted_end), end - wanted_end);
  void *block = reinterpret_cast<void *>(aligned);
  // Advice only: a kernel without transparent huge pages maps small ones.
  (void)madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

PoolBlock fresh_block(std::size_t bytes) {
  if (bytes >= kHugeFrom) {
    const std::size_t whole = (bytes + kHugeFrom - 1) / kHugeFrom * kHugeFrom;
    return PoolBlock{map_huge(whole), whole, true};
  }
  void *data = nullptr;
  if (posix_memalign(&data, KELI_SCRATCH_ALIGNMENT, bytes) != 0) data = nullptr;
  return PoolBlock{data, bytes, false};
}

void free_block(const PoolBlock &block) {
  HOSTCORE_UNPOISON(block.data, block.bytes);
  if (block.mapped) {
    munmap(block.data, block.bytes);
  } else {
    std::free(block.data);
  }
  --g_alive;
}

}  // namespace

void *pool_take(BlockPool &pool, std::size_t bytes) {
  if (bytes == 0) return nullptr;
  std::size_t best = pool.kept.size();
  for (std::size_t i = 0; i < pool.kept.size(); ++i) {
    const std::size_t size = pool.kept[i].bytes;
    // No more than twice the request: a small request must not hold a
    // large block away from the large request that follows.
    if (size >= bytes && size - bytes <= bytes && (best == pool.kept.size() || size < pool.kept[best].bytes))
      best = i;
  }
  try {
    pool.lent.reserve(pool.lent.size() + 1);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  PoolBlock block;
  if (best != pool.kept.size()) {
    block = pool.kept[best];
    pool.kept.erase(pool.kept.begin() + static_cast<std::ptrdiff_t>(best));
    pool.kept_bytes -= block.bytes;
    HOSTCORE_UNPOISON(block.data, block.bytes);
  } else {
    block = fresh_block(bytes);
    if (block.data == nullptr) return nullptr;
    ++g_alive;
  }
  pool.lent.push_back(block);  // reserved above: cannot throw
  return block.data;
}

bool pool_give(BlockPool &pool, void *data) {
  std::size_t at = pool.lent.size();
  for (std::size_t i = 0; i < pool.lent.size(); ++i)
    if (pool.lent[i].data == data) at = i;
  if (at == pool.lent.size()) return false;
  const PoolBlock block = pool.lent[at];
  pool.lent.erase(pool.lent.begin() + static_cast<std::ptrdiff_t>(at));
  // Room is made by freeing the blocks kept longest: the block given back
  // is the one the next call most likely asks for again (a host repeats its
  // calls), so a pool filled by earlier calls of other lengths must not turn
  // it away and leave every later call a fresh block.
  bool keep = block.bytes <= kPoolBytes;
  while (keep && !pool.kept.empty() &&
         (pool.kept.size() >= kPoolBlocks || block.bytes > kPoolBytes - pool.kept_bytes)) {
    const PoolBlock oldest = pool.kept.front();
    pool.kept.erase(pool.kept.begin());
    pool.kept_bytes -= oldest.bytes;
    free_block(oldest);
  }
  if (keep) {
    try {
      pool.kept.push_back(block);
    } catch (const std::bad_alloc &) {
      keep = false;
    }
  }
  if (!keep) {
    free_block(block);
    return true;
  }
  pool.kept_bytes += block.bytes;
  HOSTCORE_POISON(block.data, block.bytes);
  return true;
}

void pool_release(BlockPool &pool) {
  for (const PoolBlock &block : pool.kept) free_block(block);
  for (const PoolBlock &block : pool.lent) free_block(block);
  pool.kept.clear();
  pool.lent.clear();
  pool.kept_bytes = 0;
}

void advise_huge_pages(void *data, std::size_t bytes) {
  if (bytes < kHugeFrom) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHugeFrom - 1) & ~(uintptr_t{kHugeFrom} - 1);
  const uintptr_t last = (start + bytes) & ~(uintptr_t{kHugeFrom} - 1);
  if (last > first) (void)madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

BlockPool::~BlockPool() { pool_release(*this); }

std::size_t pool_blocks_alive() { return g_alive; }

void *pool_take_quietly(BlockPool &pool, std::size_t bytes) noexcept {
  try {
    return pool_take(pool, bytes);
  } catch (...) {
    return nullptr;
  }
}

void pool_give_quietly(BlockPool &pool, void *block) noexcept {
  try {
    pool_give(pool, block);
  } catch (...) {
  }
}

}  // namespace hostcore

// Result blocks. See result_blocks.h.
#include "python/src/result_blocks.h"

#include <cstdlib>
#include <mutex>

#include "hostcore/block_pool.h"

namespace kelipy {

namespace {

struct ResultPool {
  std::mutex lock;
  hostcore::BlockPool pool;
};

// Never destroyed: an array may give its block back while the process ends.
ResultPool &g_results = *new ResultPool;

}  // namespace

double *take_result_block(std::size_t bytes, bool *pooled) noexcept {
  *pooled = bytes >= hostcore::kHugeFrom;
  if (*pooled) {
    const std::lock_guard<std::mutex> hold(g_results.lock);
    try {
      return static_cast<double *>(hostcore::pool_take(g_results.pool, bytes));
    } catch (...) {  // the pool's books: no memory
      return nullptr;
    }
  }
  void *block = nullptr;
  if (posix_memalign(&block, 64, bytes == 0 ? 64 : bytes) != 0) return nullptr;
  return static_cast<double *>(block);
}

void give_result_block(void *block, bool pooled) noexcept {
  if (!pooled) {
    std::free(block);
    return;
  }
  const std::lock_guard<std::mutex> hold(g_results.lock);
  try {
    hostcore::pool_give(g_results.pool, block);
  } catch (...) {  // not booked as kept: it stays lent, and is lost, not freed twice
  }
}

}  // namespace kelipy

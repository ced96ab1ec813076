// Scratch blocks for a host that calls the module again and again, as an
// interpreter does: a block given back is kept, pages and all, and handed
// out again to the next request it fits, so a repeated transform does not
// pay a first-touch fault on every page of a fresh block. Large fresh
// blocks are mapped on their own and advised for transparent huge pages,
// which makes the first touch of each 2 MiB one fault instead of 512.
//
// A pool keeps at most kPoolBlocks blocks and kPoolBytes bytes; a block
// given back when the pool is full takes the place of those kept longest. pool_release frees everything,
// kept or still lent, so a pool that is released hides no leak from
// AddressSanitizer or Valgrind; while a block is kept it is poisoned for
// AddressSanitizer, so a write through a pointer the module gave back shows.
//
// One thread; a pool belongs to one host.
#pragma once

#include <cstddef>
#include <vector>

namespace hostcore {

inline constexpr std::size_t kPoolBlocks = 4;
inline constexpr std::size_t kPoolBytes = std::size_t{256} << 20;
// From this size on a fresh block is mapped and advised for huge pages.
inline constexpr std::size_t kHugeFrom = std::size_t{2} << 20;

struct PoolBlock {
  void *data = nullptr;
  std::size_t bytes = 0;   // what the block holds (mapped: whole huge pages)
  bool mapped = false;     // mmap'd (else from posix_memalign)
};

struct BlockPool {
  BlockPool() = default;
  BlockPool(const BlockPool &) = delete;
  BlockPool &operator=(const BlockPool &) = delete;
  ~BlockPool();  // pool_release

  std::vector<PoolBlock> kept;  // given back, ready for the next take
  std::vector<PoolBlock> lent;  // handed out and not yet given back
  std::size_t kept_bytes = 0;
};

// A block of at least `bytes` (> 0) aligned to KELI_SCRATCH_ALIGNMENT: the
// smallest kept block that holds it and is no more than twice as large, or
// a fresh one. Null when there is no memory.
[[nodiscard]] void *pool_take(BlockPool &pool, std::size_t bytes);

// Gives back a block pool_take handed out: kept, freeing the blocks kept
// longest where the pool needs room (freed itself only when it alone is
// larger than kPoolBytes). False, and nothing done, for a block that is not lent.
bool pool_give(BlockPool &pool, void *block);

// Frees every block, kept or lent.
void pool_release(BlockPool &pool);

// pool_take and pool_give for a caller inside the module's frames, where no
// exception may pass: the pool books its blocks in vectors, and a bad_alloc
// there makes the take null, or leaves the given block lent (freed with the
// pool).
[[nodiscard]] void *pool_take_quietly(BlockPool &pool, std::size_t bytes) noexcept;
void pool_give_quietly(BlockPool &pool, void *block) noexcept;

// Advises the whole huge pages inside [data, data + bytes) for transparent
// huge pages: for storage a host gets elsewhere (a large vector) and touches
// first. Nothing happens below kHugeFrom or where the kernel refuses.
void advise_huge_pages(void *data, std::size_t bytes);

// Blocks that pools of this process hold at present, kept or lent: for the
// tests that watch a pool give everything back.
[[nodiscard]] std::size_t pool_blocks_alive();

}  // namespace hostcore

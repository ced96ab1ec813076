// Where results live: a result becomes the storage of a numpy array, which
// gives it back when the array goes, on whatever thread drops it. A large
// one (from hostcore::kHugeFrom on) goes back to a pool of kept blocks, so a
// repeated large transform writes into pages it already has instead of
// faulting in a fresh 8 MB for every 10^6 values; a small one is the C
// library's, since many small results may live at once and the pool keeps
// only a few. Safe from any thread: the pool has its own lock.
#pragma once

#include <cstddef>

namespace kelipy {

// A block of at least `bytes` (0 allowed) aligned to 64 bytes, or null;
// *pooled says which way it must go back.
[[nodiscard]] double *take_result_block(std::size_t bytes, bool *pooled) noexcept;

// Gives back a block take_result_block handed out.
void give_result_block(void *block, bool pooled) noexcept;

}  // namespace kelipy

// What a host of an interpreter keeps about one call of the module: the
// scratch blocks it lent through its pool, those given back (so that a block
// freed twice is told apart from one never handed out), and the messages the
// module raised. The Octave and Python packages keep the same books; each
// embeds these records in its Storage and clears them at the start of a call.
//
// Nothing here lets an exception escape into the module's frames.
#pragma once

#include <cstdint>
#include <string>

#include "hostcore/block_pool.h"
#include "hostcore/host_core.h"

namespace hostcore {

// Blocks one call may hold at once; as many given back are remembered.
inline constexpr int kMaxScratch = 8;
// Message pairs one call keeps; later ones are dropped.
inline constexpr int kMaxMessages = 4;

struct ScratchBooks {
  void *held[kMaxScratch] = {};
  int held_count = 0;
  void *given_back[kMaxScratch] = {};  // released this call, to name a double free
  int given_back_count = 0;
};

struct MessageBooks {
  Message kept[kMaxMessages];
  int count = 0;
};

// A new call: no block given back yet (blocks still held stay held).
void scratch_begin(ScratchBooks &books) noexcept;

// host_alloc: a block of `bytes` from the pool, booked as held; null when
// the call already holds kMaxScratch blocks or there is no memory.
[[nodiscard]] void *scratch_take(ScratchBooks &books, BlockPool &pool, int64_t bytes) noexcept;

// host_free: true when `block` was held and has gone back to the pool;
// false with "double free: ..." or "unknown block: ..." in *why (left as it
// was when there is no memory for the sentence).
[[nodiscard]] bool scratch_give(ScratchBooks &books, BlockPool &pool, void *block,
                                std::string *why) noexcept;

// The call's end: every block the module left behind goes back to the pool.
void scratch_settle(ScratchBooks &books, BlockPool &pool) noexcept;

// Keeps m unless kMaxMessages are kept already.
void messages_keep(MessageBooks &books, const Message &m) noexcept;

}  // namespace hostcore

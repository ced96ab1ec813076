// A call's scratch and message books. See call_books.h.
#include "hostcore/call_books.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace hostcore {

namespace {

std::string address_text(const void *block) {
  // The buffer has room for "0x", two hex digits per pointer byte and the terminator; snprintf
  // truncates longer output instead of overrunning.
  char text[2 + 2 * sizeof(void *) + 1];
  std::snprintf(text, sizeof text, "%p", block);
  return text;
}

}  // namespace

void scratch_begin(ScratchBooks &books) noexcept { books.given_back_count = 0; }

void *scratch_take(ScratchBooks &books, BlockPool &pool, int64_t bytes) noexcept {
  // A call that is full refuses before it touches the pool, so the pool never lends a block the
  // books could not record.
  if (books.held_count == kMaxScratch) return nullptr;
  void *block = pool_take_quietly(pool, static_cast<std::size_t>(bytes));
  if (block != nullptr) books.held[books.held_count++] = block;
  return block;
}

bool scratch_give(ScratchBooks &books, BlockPool &pool, void *block, std::string *why) noexcept {
  for (int i = 0; i < books.held_count; ++i) {
    if (books.held[i] != block) continue;
    pool_give_quietly(pool, block);
    // The last held block is swapped into the freed slot, so held does not keep its order.
    books.held[i] = books.held[--books.held_count];
    // Beyond kMaxScratch frees, blocks are no longer remembered, so a second free of them reads as
    // an unknown block.
    if (books.given_back_count < kMaxScratch) books.given_back[books.given_back_count++] = block;
    return true;
  }
  bool twice = false;
  // A block that is not held counts as a double free only if it was given back since
  // scratch_begin.
  for (int i = 0; i < books.given_back_count; ++i) twice = twice || books.given_back[i] == block;
  try {
    *why = (twice ? "double free: the module freed block " : "unknown block: the module freed block ") +
           address_text(block) + (twice ? " a second time" : ", which host_alloc had not handed out");
  } catch (...) {
  }
  return false;
}

void scratch_settle(ScratchBooks &books, BlockPool &pool) noexcept {
  for (int i = 0; i < books.held_count; ++i) pool_give_quietly(pool, books.held[i]);
  books.held_count = 0;
}

void messages_keep(MessageBooks &books, const Message &m) noexcept {
  if (books.count < kMaxMessages) books.kept[books.count++] = m;
}

}  // namespace hostcore

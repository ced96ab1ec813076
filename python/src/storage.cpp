// The Python package's storage for the host core. See storage.h.
#include "python/src/storage.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "python/src/result_blocks.h"

namespace kelipy {

namespace {

// The address of a result of no values: non-null means "there is one".
double g_no_values = 0.0;

// The pool books its blocks in vectors: a bad_alloc there must not escape
// into the module's frames. A block the pool cannot take is null; one it
// cannot book on its return stays lent and is freed with the pool.
void *take(hostcore::BlockPool &pool, std::size_t bytes) noexcept {
  try {
    return hostcore::pool_take(pool, bytes);
  } catch (...) {
    return nullptr;
  }
}

void give(hostcore::BlockPool &pool, void *block) noexcept {
  try {
    hostcore::pool_give(pool, block);
  } catch (...) {
  }
}

std::string address_text(const void *block) {
  char text[2 + 2 * sizeof(void *) + 1];
  std::snprintf(text, sizeof text, "%p", block);
  return text;
}

}  // namespace

PythonStorage::~PythonStorage() {
  end_call();
  drop_result();
  hostcore::pool_release(pool_);
}

void PythonStorage::begin_call(const double *values, int32_t rows, int32_t cols) noexcept {
  drop_result();
  message_count_ = 0;
  given_back_count_ = 0;
  argument_ = hostcore::Argument{rows, cols, -1, values};
}

void PythonStorage::end_call() noexcept {
  for (int i = 0; i < scratch_count_; ++i) give(pool_, scratch_[i]);
  scratch_count_ = 0;
  argument_ = hostcore::Argument{};
}

double *PythonStorage::take_result(bool *pooled) noexcept {
  *pooled = result_pooled_;
  double *block = result_ == &g_no_values ? nullptr : result_;
  result_ = nullptr;
  result_rows_ = result_cols_ = 0;
  return block;
}

void PythonStorage::drop_result() noexcept {
  if (result_ != nullptr && result_ != &g_no_values) give_result_block(result_, result_pooled_);
  result_ = nullptr;
  result_rows_ = result_cols_ = 0;
}

hostcore::Argument PythonStorage::argument(int) noexcept { return argument_; }

double *PythonStorage::create_result(int32_t rows, int32_t cols) noexcept {
  drop_result();
  const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  if (count == 0) {
    result_ = &g_no_values;
  } else {
    result_ = take_result_block(count * sizeof(double), &result_pooled_);
    if (result_ == nullptr) return nullptr;
  }
  result_rows_ = rows;
  result_cols_ = cols;
  return result_;
}

double *PythonStorage::result_data() noexcept { return result_; }

void *PythonStorage::allocate_scratch(int64_t bytes) noexcept {
  if (scratch_count_ == kMaxScratch) return nullptr;
  void *block = take(pool_, static_cast<std::size_t>(bytes));
  if (block != nullptr) scratch_[scratch_count_++] = block;
  return block;
}

bool PythonStorage::release_scratch(void *block, std::string *why) noexcept {
  for (int i = 0; i < scratch_count_; ++i) {
    if (scratch_[i] != block) continue;
    give(pool_, block);
    scratch_[i] = scratch_[--scratch_count_];
    if (given_back_count_ < kMaxScratch) given_back_[given_back_count_++] = block;
    return true;
  }
  bool twice = false;
  for (int i = 0; i < given_back_count_; ++i) twice = twice || given_back_[i] == block;
  try {
    *why = (twice ? "double free: the module freed block " : "unknown block: the module freed block ") +
           address_text(block) + (twice ? " a second time" : ", which host_alloc had not handed out");
  } catch (...) {
  }
  return false;
}

void PythonStorage::message(const hostcore::Message &m) noexcept {
  if (message_count_ < kMaxMessages) messages_[message_count_++] = m;
}

}  // namespace kelipy

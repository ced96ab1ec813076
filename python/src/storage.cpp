// The Python package's storage for the host core. See storage.h.
#include "python/src/storage.h"

#include <cstddef>
#include <string>

#include "python/src/result_blocks.h"

namespace kelipy {

namespace {

// The address of a result of no values: non-null means "there is one".
double g_no_values = 0.0;

}  // namespace

// end_call runs first, so scratch a call left live goes back to the pool before pool_release frees
// the pool's blocks; drop_result gives back a result nobody took.
PythonStorage::~PythonStorage() {
  end_call();
  drop_result();
  hostcore::pool_release(pool_);
}

// An untaken result from the previous call goes back before this call starts, and the message
// count restarts so messages() reports only this call.
void PythonStorage::begin_call(const double *values, int32_t rows, int32_t cols) noexcept {
  drop_result();
  messages_.count = 0;
  hostcore::scratch_begin(scratch_);
  argument_ = hostcore::Argument{rows, cols, -1, values};
}

void PythonStorage::end_call() noexcept {
  hostcore::scratch_settle(scratch_, pool_);
  argument_ = hostcore::Argument{};
}

// This also clears rows and cols, so callers read result_rows and result_cols before taking; the
// no-values sentinel comes out as null.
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
  // An empty result such as 0 x 2 gets the static sentinel: a non-null address that says a result
  // exists but is never given back as a block.
  if (count == 0) {
    result_ = &g_no_values;
  } else {
    // A 5 x 2 result asks for 10 x 8 = 80 bytes; on a null block, result_ stays null and rows and
    // cols stay 0 from drop_result.
    result_ = take_result_block(count * sizeof(double), &result_pooled_);
    if (result_ == nullptr) return nullptr;
  }
  result_rows_ = rows;
  result_cols_ = cols;
  return result_;
}

double *PythonStorage::result_data() noexcept { return result_; }

void *PythonStorage::allocate_scratch(int64_t bytes) noexcept {
  return hostcore::scratch_take(scratch_, pool_, bytes);
}

bool PythonStorage::release_scratch(void *block, std::string *why) noexcept {
  return hostcore::scratch_give(scratch_, pool_, block, why);
}

void PythonStorage::message(const hostcore::Message &m) noexcept { hostcore::messages_keep(messages_, m); }

}  // namespace kelipy

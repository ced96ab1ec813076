// What the Python package supplies to the host core: where one call's
// argument, result and scratch blocks live.
//
// numpy keeps a C-contiguous array row after row, as the module reads and
// writes: the argument's values are handed to the module in place (no copy),
// and the result is a block the module writes into (result_blocks.h), which
// then becomes the storage of a new numpy array (no copy either). Nothing here touches a
// Python object, so a call runs without the interpreter's lock.
//
// Nothing here lets an exception escape: a refusal is a null block, which
// the module reports with its memory status.
#pragma once

#include <cstdint>
#include <string>

#include "hostcore/block_pool.h"
#include "hostcore/call_books.h"
#include "hostcore/host_core.h"

namespace kelipy {

class PythonStorage final : public hostcore::Storage {
 public:
  PythonStorage() = default;
  PythonStorage(const PythonStorage &) = delete;
  PythonStorage &operator=(const PythonStorage &) = delete;
  ~PythonStorage();

  // Prepares a call whose argument is rows x cols doubles, row after row,
  // at values (alive and unchanged until end_call).
  void begin_call(const double *values, int32_t rows, int32_t cols) noexcept;
  // Gives back to the pool every block the module left behind; keeps the
  // result for take_result.
  void end_call() noexcept;

  int32_t result_rows() const { return result_rows_; }
  int32_t result_cols() const { return result_cols_; }
  const double *result_values() const { return result_; }
  // The result block, now the caller's (give_result_block(block, *pooled));
  // null when the module created none.
  [[nodiscard]] double *take_result(bool *pooled) noexcept;
  void drop_result() noexcept;

  // The messages the module raised in the last call.
  const hostcore::MessageBooks &messages() const { return messages_; }

  // hostcore::Storage
  hostcore::Argument argument(int fetch) noexcept override;
  double *create_result(int32_t rows, int32_t cols) noexcept override;
  double *result_data() noexcept override;
  void *allocate_scratch(int64_t bytes) noexcept override;
  bool release_scratch(void *block, std::string *why) noexcept override;
  void message(const hostcore::Message &m) noexcept override;

 private:
  hostcore::BlockPool pool_;
  hostcore::Argument argument_;
  double *result_ = nullptr;
  bool result_pooled_ = false;
  int32_t result_rows_ = 0, result_cols_ = 0;
  hostcore::ScratchBooks scratch_;
  hostcore::MessageBooks messages_;
};

}  // namespace kelipy

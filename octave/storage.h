// What the Octave package supplies to the host core: where one call's
// argument, result and scratch blocks live.
//
// Octave stores a matrix column by column, the module reads and writes row
// after row. A vector is the same either way: its values are handed to the
// module in place (no copy), and a vector result is an Octave matrix the
// module writes into. A matrix argument (IFFT's np x 2) is staged in row order
// in a pool block, and a matrix result (FFT's np x 2) is written by the
// module into a pool block and transposed into a fresh Octave matrix after a
// clean call: one pass over the values either way, and the pool's blocks keep
// their pages between calls, so large transforms do not pay first-touch
// faults for their scratch every call.
//
// Nothing here raises an Octave error or lets an exception escape: a refusal
// is a null block, which the module reports with its memory status.
#pragma once

#include <octave/oct.h>

#include <cstdint>
#include <string>

#include "hostcore/block_pool.h"
#include "hostcore/call_books.h"
#include "hostcore/host_core.h"

namespace kelioct {

// Type codes the host gives an argument: negative for the one class the
// module may read, zero or more for every class it must refuse.
enum ArgumentType : int32_t {
  kRealDouble = -1,
  kComplexDouble = 1,
  kSingle = 2,
  kInteger = 3,
  kLogical = 4,
  kChar = 5,
  kSparse = 6,
  kCell = 7,
  kStruct = 8,
  kOtherClass = 9,  // function handles, objects, ranges of other types
};

// The type code of an Octave value.
[[nodiscard]] int32_t type_of(const octave_value &value);

class OctaveStorage final : public hostcore::Storage {
 public:
  OctaveStorage() = default;
  OctaveStorage(const OctaveStorage &) = delete;
  OctaveStorage &operator=(const OctaveStorage &) = delete;
  ~OctaveStorage();

  // Prepares a call with `value` as its argument. False (and nothing held)
  // when there is no memory to stage a matrix argument in row order.
  [[nodiscard]] bool begin_call(const octave_value &value);
  // Settles the call: gives back to the pool every block the module left
  // behind and the staged argument; keeps the result for take_result.
  void end_call() noexcept;
  // After a clean call that created its result: the result as an Octave
  // matrix of rows x cols. May throw Octave's out-of-memory error (nothing
  // is left held then).
  [[nodiscard]] Matrix take_result();

  int32_t result_rows() const { return result_rows_; }
  int32_t result_cols() const { return result_cols_; }
  // The values the module wrote into its result, row after row (valid until
  // take_result or the next call).
  const double *result_values() const { return result_values_; }
  // The messages the module raised in the last call.
  const hostcore::MessageBooks &messages() const { return messages_; }
  // Forgets the result of a call that failed.
  void drop_result() noexcept;
  // Frees every block the pool keeps (the session's end).
  void release() noexcept;

  // hostcore::Storage
  hostcore::Argument argument(int fetch) noexcept override;
  int32_t check_argument() noexcept override;
  double *create_result(int32_t rows, int32_t cols) noexcept override;
  double *result_data() noexcept override;
  void *allocate_scratch(int64_t bytes) noexcept override;
  bool release_scratch(void *block, std::string *why) noexcept override;
  void message(const hostcore::Message &m) noexcept override;

 private:
  hostcore::BlockPool pool_;
  // The argument: its Octave array keeps the values alive during the call.
  NDArray argument_array_;
  hostcore::Argument argument_;
  bool oversized_ = false;       // a dimension beyond the module's ints
  double *staged_argument_ = nullptr;  // pool block: a matrix in row order

  // The result: an Octave matrix written in place, or a staged pool block.
  Matrix result_matrix_;
  double *staged_result_ = nullptr;
  double *result_values_ = nullptr;
  int32_t result_rows_ = 0, result_cols_ = 0;

  hostcore::ScratchBooks scratch_;
  hostcore::MessageBooks messages_;
};

}  // namespace kelioct

// The Octave package's storage for the host core. See storage.h.
#include "octave/storage.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace kelioct {

namespace {

// The data pointer of an argument that has values the module may not read
// (it refuses them by their type code), and the address of a result of no
// values: both must be non-null to mean "there is something".
double g_no_values = 0.0;

}  // namespace

// Sparse is tested first so that a sparse double gets kSparse rather than a double code; only a
// full, real double gets kRealDouble, the one code the module accepts.
int32_t type_of(const octave_value &value) {
  if (value.issparse()) return kSparse;
  if (value.is_double_type()) return value.iscomplex() ? kComplexDouble : kRealDouble;
  if (value.is_single_type()) return kSingle;
  if (value.isinteger()) return kInteger;
  if (value.islogical()) return kLogical;
  if (value.is_string()) return kChar;
  if (value.iscell()) return kCell;
  if (value.isstruct()) return kStruct;
  return kOtherClass;
}

OctaveStorage::~OctaveStorage() { release(); }

// The argument and result buffers come from pool_, so end_call and drop_result hand them back
// before the pool itself is released.
void OctaveStorage::release() noexcept {
  end_call();
  drop_result();
  hostcore::pool_release(pool_);
}

// Each call starts from no result, no kept messages and a fresh scratch booking. Only the first
// two dimensions are read, and each is clamped to INT32_MAX, with oversized_ remembering the clamp
// for check_argument.
bool OctaveStorage::begin_call(const octave_value &value) {
  drop_result();
  messages_.count = 0;
  hostcore::scratch_begin(scratch_);
  const dim_vector dims = value.dims();
  const octave_idx_type rows = dims(0);
  const octave_idx_type cols = dims.ndims() > 1 ? dims(1) : 1;
  oversized_ = rows > INT32_MAX || cols > INT32_MAX;
  argument_.rows = static_cast<int32_t>(rows > INT32_MAX ? INT32_MAX : rows);
  argument_.cols = static_cast<int32_t>(cols > INT32_MAX ? INT32_MAX : cols);
  argument_.type = type_of(value);
  // An empty value gets a null data pointer before its class is considered.
  if (value.isempty()) {
    argument_.values = nullptr;  // an argument without a value, whatever its class
    return true;
  }
  // A refused class or an oversized shape still needs a non-null pointer, so the module sees a
  // value and refuses it by its type code.
  if (argument_.type != kRealDouble || oversized_) {
    argument_.values = &g_no_values;
    return true;
  }
  argument_array_ = value.array_value();  // shares the value's storage: no copy
  const double *values = argument_array_.data();
  // A single row or column is the same in either order, so the module reads Octave's storage
  // directly.
  if (rows == 1 || cols == 1) {
    argument_.values = values;
    return true;
  }
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(cols);
  staged_argument_ = static_cast<double *>(hostcore::pool_take_quietly(pool_, r * c * sizeof(double)));
  // On failure the shared array is released too; the caller raises kelifft:memory.
  if (staged_argument_ == nullptr) {
    argument_array_ = NDArray();
    return false;
  }
  // Column-major index j*r+i becomes row-major i*c+j. For a 2x3 matrix, element (1,0) moves from
  // index 1 to index 3.
  for (std::size_t j = 0; j < c; ++j)
    for (std::size_t i = 0; i < r; ++i) staged_argument_[i * c + j] = values[j * r + i];
  argument_.values = staged_argument_;
  return true;
}

// Settling the scratch frees every block the module left live. Each field is reset, so a second
// call does nothing.
void OctaveStorage::end_call() noexcept {
  hostcore::scratch_settle(scratch_, pool_);
  if (staged_argument_ != nullptr) hostcore::pool_give_quietly(pool_, staged_argument_);
  staged_argument_ = nullptr;
  argument_array_ = NDArray();
  argument_ = hostcore::Argument{};
}

void OctaveStorage::drop_result() noexcept {
  if (staged_result_ != nullptr) hostcore::pool_give_quietly(pool_, staged_result_);
  staged_result_ = nullptr;
  result_matrix_ = Matrix();
  result_values_ = nullptr;
  result_rows_ = result_cols_ = 0;
}

// A vector result is already in Octave's order and is returned as it is. A matrix is transposed
// back from the row-order buffer, and that buffer is freed even if allocating the Matrix throws.
Matrix OctaveStorage::take_result() {
  if (staged_result_ == nullptr) {
    Matrix out = result_matrix_;
    drop_result();
    return out;
  }
  const auto r = static_cast<std::size_t>(result_rows_);
  const auto c = static_cast<std::size_t>(result_cols_);
  Matrix out;
  try {
    out = Matrix(result_rows_, result_cols_);
  } catch (...) {
    drop_result();
    throw;
  }
  double *to = out.fortran_vec();
  const double *from = staged_result_;
  for (std::size_t j = 0; j < c; ++j)
    for (std::size_t i = 0; i < r; ++i) to[j * r + i] = from[i * c + j];
  drop_result();
  return out;
}

hostcore::Argument OctaveStorage::argument(int) noexcept { return argument_; }

// Returns 1 only when a dimension was clamped at INT32_MAX.
int32_t OctaveStorage::check_argument() noexcept { return oversized_ ? 1 : 0; }

// Matrix shapes are written into a pool buffer in row order for take_result. Vectors go straight
// into the Matrix. A result of zero values, for example 1x0, gets g_no_values so that the returned
// pointer is non-null.
double *OctaveStorage::create_result(int32_t rows, int32_t cols) noexcept {
  drop_result();
  const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  if (rows > 1 && cols > 1) {
    staged_result_ = static_cast<double *>(hostcore::pool_take_quietly(pool_, count * sizeof(double)));
    if (staged_result_ == nullptr) return nullptr;
    result_values_ = staged_result_;
  } else {
    try {
      result_matrix_ = Matrix(rows, cols);  // uninitialised: the module writes every value
    } catch (...) {
      return nullptr;  // out of memory in Octave: the module reports its memory status
    }
    result_values_ = count == 0 ? &g_no_values : result_matrix_.fortran_vec();
  }
  result_rows_ = rows;
  result_cols_ = cols;
  return result_values_;
}

double *OctaveStorage::result_data() noexcept { return result_values_; }

void *OctaveStorage::allocate_scratch(int64_t bytes) noexcept {
  return hostcore::scratch_take(scratch_, pool_, bytes);
}

bool OctaveStorage::release_scratch(void *block, std::string *why) noexcept {
  return hostcore::scratch_give(scratch_, pool_, block, why);
}

void OctaveStorage::message(const hostcore::Message &m) noexcept { hostcore::messages_keep(messages_, m); }

}  // namespace kelioct

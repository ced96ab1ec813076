// What an Octave value is, in words. See refusal.h.
#include "octave/refusal.h"

#include <string>

namespace kelioct {

namespace {

std::string size_text(const dim_vector &dims) {
  std::string text;
  for (int i = 0; i < dims.ndims(); ++i) text += (i > 0 ? "x" : "") + std::to_string(dims(i));
  return text;
}

}  // namespace

std::string what_is(const octave_value &value) {
  if (value.is_function_handle()) return "a function handle";
  const std::string of_size = " of " + size_text(value.dims());
  if (value.issparse()) return "a sparse matrix" + of_size;
  if (value.iscell()) return "a cell array" + of_size;
  if (value.isstruct()) return "a struct array" + of_size;
  if (value.is_string()) return "a char array" + of_size;
  if (value.islogical()) return "a logical array" + of_size;
  std::string kind = value.class_name();  // double, single, int8 ... uint64, or a class
  if (value.iscomplex()) kind = "complex " + kind;
  return (kind[0] == 'i' ? "an " : "a ") + kind + " array" + of_size;
}

}  // namespace kelioct

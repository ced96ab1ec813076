// The overflow warning. See overflow.h.
#include "octave/overflow.h"

#include <cmath>
#include <string>

#include "hostcore/messages.h"

namespace kelioct {

namespace {

bool all_finite(const double *values, octave_idx_type count) {
  for (octave_idx_type i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

void warn_if_overflowed(const char *name, const octave_value &input, const Matrix &result, std::size_t n) {
  // The result first: it is finite almost always, and then the input is not read.
  if (all_finite(result.data(), result.numel())) return;
  const NDArray values = input.array_value();  // shares the argument's storage
  const double *x = values.data();
  if (!all_finite(x, values.numel())) return;
  double largest = 0.0;
  for (octave_idx_type i = 0; i < values.numel(); ++i) largest = std::fmax(largest, std::fabs(x[i]));
  const std::string text = hostcore::overflow_sentence(name, largest, n);
  warning_with_id("kelifft:overflow", "%s", text.c_str());
}

}  // namespace kelioct

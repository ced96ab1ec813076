// The module's arithmetic overflows for large finite input: its status is 0
// and the result holds inf or NaN. The package says so with the warning
// kelifft:overflow (a user can silence it or turn it into an error with
// Octave's warning function) and returns the values as the module gave them.
#pragma once

#include <octave/oct.h>

#include <cstddef>

#include "octave/export.h"

namespace kelioct {

// Warns kelifft:overflow when `result` holds a value that is not finite
// while every value of `input` (a real double array) is finite; n is the
// transform length, whose input limit the warning names.
KELIOCT_EXPORT void warn_if_overflowed(const char *name, const octave_value &input, const Matrix &result,
                                       std::size_t n);

}  // namespace kelioct

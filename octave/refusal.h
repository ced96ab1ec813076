// The words for an argument FFT or IFFT refuses for what it is, so that the
// error says what was given beside what is wanted.
#pragma once

#include <octave/oct.h>

#include <string>

#include "octave/export.h"

namespace kelioct {

// What an Octave value is, for a sentence: "a single array of 1x4", "an
// int32 array of 4x1", "a complex double array of 1x4", "a double array of
// 1x4x2", "a sparse matrix of 1x4", "a cell array of 1x4", "a function handle".
[[nodiscard]] KELIOCT_EXPORT std::string what_is(const octave_value &value);

}  // namespace kelioct

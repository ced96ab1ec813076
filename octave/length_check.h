// IFFT's length: the one the module makes from a half spectrum, and the
// error when it is not the one the caller asked for.
#pragma once

#include <cstddef>

#include "octave/export.h"

namespace kelioct {

// The length of the signal the module makes from rows coefficients whose
// last imaginary part is last_imaginary (hostcore::ifft_length).
[[nodiscard]] KELIOCT_EXPORT std::size_t made_length(std::size_t rows, double last_imaginary);

// Raises kelifft:length, with the sentence kelhost gives for its exit 4,
// unless made == wanted.
KELIOCT_EXPORT void check_length(std::size_t wanted, std::size_t made, std::size_t rows);

}  // namespace kelioct

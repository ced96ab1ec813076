// The longest transform the module takes, checked before the module is
// loaded: a length it would refuse is refused at once, with its limit,
// instead of after the input has been windowed and copied and the module has
// asked the host for a block it cannot have. The limits come from the
// module's method table (transform/transform_method.h), in integers.
#pragma once

#include <cstddef>
#include <string>

namespace hostcore {

// The length of the signal IFFT makes from rows coefficients, as the module
// decides it: 1 for one row, else 2 rows - 1 when the last imaginary part is
// nonzero and 2 rows - 2 when it is zero (or NaN).
std::size_t ifft_length(std::size_t rows, double last_imaginary);

// Empty when the module takes a transform of length n; otherwise one
// sentence that names the longest length of n's kind (odd, even and no power
// of two, power of two) and n: FFT's input of n values, or (rows > 0) the n
// values IFFT would make from rows coefficients.
std::string length_refusal(std::size_t n, std::size_t rows = 0);

}  // namespace hostcore

// How large an input the module takes at each length before its arithmetic
// overflows. The written arithmetic forms intermediate values of about the
// input times the transform length (times the chirp-z length for the chirp-z
// methods), so finite input above these magnitudes can come back as inf or
// nan with status 0. Measured by bench/input_limit (README, "Largest
// input", which states the growth factors below); the estimates here lie
// below every limit measured there.
#pragma once

#include <cstddef>

namespace hostcore {

// Growth of the largest intermediate value over the input, by the method
// the module's table gives n (indexed by transform_method: direct, power of
// two, even, odd): the estimate is the largest double over this factor
// times n, times the chirp-z length (E or 2E, the method's array length)
// for the two chirp-z methods.
inline constexpr double kGrowth[] = {1.5, 2.5, 1.25, 1.5};

// About the largest input magnitude (largest |x| for FFT, largest |re| or
// |im| for IFFT) that FFT or IFFT of transform length n >= 1 takes: one
// estimate serves both, IFFT's measured limits lie within it too.
double input_limit(std::size_t n);

}  // namespace hostcore

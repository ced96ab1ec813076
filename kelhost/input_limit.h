// How large an input the module takes at each length before its arithmetic
// overflows. The written arithmetic forms intermediate values of about the
// input times the transform length (times the chirp length for the chirp-z
// methods), so finite input above these magnitudes can come back as inf or
// nan with status 0. Measured by bench/input_limit (README, "Largest
// input"); the estimates here lie below every measured limit.
#pragma once

#include <cstddef>

namespace kelhost {

// About the largest input magnitude (largest |x| for FFT, largest |re| or
// |im| for IFFT) that FFT or IFFT of transform length n takes: one estimate
// serves both, IFFT's measured limits lie within it too.
double input_limit(std::size_t n);

}  // namespace kelhost

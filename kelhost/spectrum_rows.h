// The rows fft prints when the sample rate is known.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kelhost {

// Column names of the rows below.
inline constexpr std::string_view kRateColumns[] = {"freq", "re", "im", "magnitude", "phase"};

// From the np x 2 spectrum of n samples taken at rate samples a second: row k
// becomes frequency k * rate / n, re, im, magnitude |X[k]| and phase
// atan2(im, re) in radians.
std::vector<double> spectrum_rows(std::span<const double> spectrum, std::size_t n, double rate);

}  // namespace kelhost

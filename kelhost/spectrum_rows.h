// The rows fft prints when asked for more than re and im.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/window.h"

namespace kelhost {

// What the magnitude column holds for row k of the spectrum X of n samples:
//   raw        |X[k]| = sqrt(re^2 + im^2)
//   amplitude  the amplitude of a sine on that row: |X[k]| * 2 / S for
//              0 < k < n/2, |X[k]| / S at k = 0 and, for even n, k = n/2,
//              where S is the sum of the window (n without one)
//   power      the square of the amplitude
enum class Scale { kRaw, kAmplitude, kPower };

// With db the column is 20 log10 of the magnitude (10 log10 of the power),
// and never below this floor: an exact zero prints as -300. The column is
// finite wherever its true value is: where the square or the scaling of a
// finite |X| would overflow, it is formed from log10 |X| instead.
inline constexpr double kDbFloor = -300.0;

struct RowRules {
  bool has_rate = false;  // first column: frequency k * rate / n in Hz; else the row number k
  double rate = 0.0;
  Scale scale = Scale::kRaw;
  bool db = false;
  double window_sum = 0.0;  // S above; 0: n
};

// The names of the five columns: freq (or bin), re, im, magnitude (amplitude,
// power; with a "_db" ending for db), phase.
std::vector<std::string_view> row_names(const RowRules &rules);

// From the np x 2 spectrum of n samples: for row k, the first column, re, im,
// the magnitude column and the phase atan2(im, re) in radians. Without db,
// the magnitude column's true value can exceed the largest double for finite
// re and im (the power of an amplitude above 1.3e154, |X| near the largest
// double): such a row holds inf, and *beyond (when given) receives one
// sentence naming the first such row, its column and its value in dB; it is
// emptied otherwise.
std::vector<double> spectrum_rows(std::span<const double> spectrum, std::size_t n, const RowRules &rules,
                                  std::string *beyond = nullptr);

// Frequency of row k of n samples at rate: k * rate / n, infinite only when
// that value itself is beyond the largest double.
double row_frequency(std::size_t k, std::size_t n, double rate);

}  // namespace kelhost

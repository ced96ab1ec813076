// Windows that fft applies to the signal before the module transforms it.
//
// The periodic forms, w[j] for j = 0 ... n-1 and t = 2 pi j / n:
//   rect      1
//   hann      0.5  - 0.5 cos t
//   hamming   0.54 - 0.46 cos t
//   blackman  0.42 - 0.5 cos t + 0.08 cos 2t
// Their coherent gain, the mean of w[j], is 1, 0.5, 0.54 and 0.42 for every
// n >= 3: a sine of amplitude A on a bin shows in the windowed spectrum as
// A * n/2 times that gain.
#pragma once

#include <span>
#include <string_view>

namespace kelhost {

enum class Window { kRect, kHann, kHamming, kBlackman };

// "rect", "hann", ...
std::string_view window_name(Window window);

// x[j] *= w[j] for the n = x.size() values; returns the sum of the w[j]
// (n times the coherent gain).
double apply_window(Window window, std::span<double> x);

}  // namespace kelhost

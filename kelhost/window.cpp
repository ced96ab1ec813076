/*
 * Names the windows and applies them to fft's signal. apply_window multiplies each value in place
 * by its periodic weight and returns the sum of the weights, which read_request stores as
 * window_sum.
 */
#include "kelhost/window.h"

#include <cmath>
#include <numbers>

namespace kelhost {

std::string_view window_name(Window window) {
  switch (window) {
    case Window::kRect:
      return "rect";
    case Window::kHann:
      return "hann";
    case Window::kHamming:
      return "hamming";
    case Window::kBlackman:
      return "blackman";
  }
  // Reached only by a value outside the enumerators; it falls back to the rect name.
  return "rect";
}

double apply_window(Window window, std::span<double> x) {
  const double n = static_cast<double>(x.size());
  // Rect leaves the values unchanged and its sum is n, e.g. 4 for four values; an empty span gives
  // 0 for every window.
  if (window == Window::kRect) return n;
  double sum = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    // Dividing by n rather than n - 1 gives the periodic form: for n = 4, hann weighs 0, 0.5, 1,
    // 0.5, which sum to 2.
    const double t = 2.0 * std::numbers::pi * static_cast<double>(j) / n;
    double w = 1.0;
    switch (window) {
      case Window::kRect:
        break;
      case Window::kHann:
        w = 0.5 - 0.5 * std::cos(t);
        break;
      case Window::kHamming:
        w = 0.54 - 0.46 * std::cos(t);
        break;
      case Window::kBlackman:
        w = 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t);
        break;
    }
    x[j] *= w;
    sum += w;
  }
  return sum;
}

}  // namespace kelhost

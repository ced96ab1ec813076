// Drawing the magnitude spectrum with gnuplot, found on the PATH.
#pragma once

#include <span>
#include <string>

namespace kelhost {

struct PlotLabels {
  std::string x;      // "frequency (Hz)" or "row k"
  std::string y;      // "magnitude", "amplitude (dB)", ...
  std::string title;  // e.g. the input's name
};

// Draws y against x into path, a .png (pngcairo) or .svg picture. False
// with *error set (one sentence) when gnuplot is missing, fails, or leaves
// no picture.
[[nodiscard]] bool draw_plot(const std::string &path, std::span<const double> x, std::span<const double> y,
                             const PlotLabels &labels, std::string *error);

}  // namespace kelhost

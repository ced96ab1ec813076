// Drawing the magnitude spectrum with gnuplot, found on the PATH.
#pragma once

#include <span>
#include <string>

namespace kelhost {

struct PlotLabels {
  std::string x;      // "frequency (Hz)" or "row k"
  std::string y;      // "magnitude", "amplitude (dB)", ...
  std::string title;  // e.g. the input's name, its channel and length
};

// Draws y against x into path, a .png (pngcairo) or .svg picture 1000 x 560
// pixels, x from 0 to the last x (the Nyquist frequency of a spectrum).
// Points whose x or y is not finite are left out; a spectrum of more points
// than the picture can show is thinned to those it shows (plot_points.h).
//
// No text of the caller's reaches gnuplot as a command: the labels and the
// data file's name are handed over as the string variables ARG1 ... of
// gnuplot's call mode (control characters dropped, bad UTF-8 replaced), and
// gnuplot never learns path: it writes the picture to its standard output,
// a file kelhost made beside path, which is renamed over path once gnuplot
// succeeds (staged_file.h). Any name the file system takes is drawn into.
//
// False with *error set (one sentence naming path) when path cannot be
// written, gnuplot is missing or fails, or it leaves no picture; path is
// then left as it was.
[[nodiscard]] bool draw_plot(const std::string &path, std::span<const double> x, std::span<const double> y,
                             const PlotLabels &labels, std::string *error);

}  // namespace kelhost

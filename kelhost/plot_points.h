// The points of a spectrum that a picture of a given width needs.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kelhost {

struct PlotPoints {
  std::vector<double> x, y;
};

// The points (x[i], y[i]) whose x and y are both finite, in the order of i;
// x must not decrease. When there are more than 4 * columns of them, only
// those a picture `columns` pixels wide can show are kept: x's range is cut
// into `columns` bins of equal width and each bin keeps its first point,
// its lowest, its highest and its last (each once, in the order of i). A
// line through them covers in every pixel column the same heights as one
// through all the points, so a million-point spectrum draws as a few
// thousand points and looks the same. The first and the last point are
// always kept. Cost: one pass over the points.
[[nodiscard]] PlotPoints plot_points(std::span<const double> x, std::span<const double> y, std::size_t columns);

}  // namespace kelhost

#include "kelhost/plot_points.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelhost {

namespace {

// Fewer than this many points a column gain nothing from being thinned: a
// bin keeps up to four.
constexpr std::size_t kKeptPerBin = 4;

}  // namespace

PlotPoints plot_points(std::span<const double> x, std::span<const double> y, std::size_t columns) {
  const std::size_t count = std::min(x.size(), y.size());
  std::vector<std::size_t> finite;
  finite.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (std::isfinite(x[i]) && std::isfinite(y[i])) finite.push_back(i);

  PlotPoints points;
  const auto keep = [&](std::size_t i) {
    points.x.push_back(x[i]);
    points.y.push_back(y[i]);
  };
  if (columns == 0 || finite.size() <= kKeptPerBin * columns) {
    for (const std::size_t i : finite) keep(i);
    return points;
  }

  const double x0 = x[finite.front()];
  const double span = x[finite.back()] - x0;
  // Bin b holds x0 + span * [b / columns, (b + 1) / columns); the last
  // point closes the last bin.
  const auto bin_of = [&](std::size_t i) {
    const double at = span > 0.0 ? (x[i] - x0) / span * static_cast<double>(columns) : 0.0;
    return std::min(static_cast<std::size_t>(at), columns - 1);
  };
  points.x.reserve(kKeptPerBin * columns);
  points.y.reserve(kKeptPerBin * columns);
  std::size_t at = 0;
  while (at < finite.size()) {
    const std::size_t bin = bin_of(finite[at]);
    std::size_t first = finite[at], low = first, high = first, last = first;
    for (++at; at < finite.size() && bin_of(finite[at]) == bin; ++at) {
      last = finite[at];
      if (y[last] < y[low]) low = last;
      if (y[last] > y[high]) high = last;
    }
    std::array<std::size_t, kKeptPerBin> kept = {first, low, high, last};
    std::sort(kept.begin(), kept.end());
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (k == 0 || kept[k] != kept[k - 1]) keep(kept[k]);
  }
  return points;
}

}  // namespace kelhost

// The points a picture keeps: all finite ones while they are few; of many,
// per bin of x the first, the lowest, the highest and the last, in their
// order, so that the line drawn through them covers the same heights.
#include "kelhost/plot_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "tests/support/random_values.h"

namespace {

using kelhost::plot_points;
using kelhost::PlotPoints;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::vector<double> row_numbers(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i);
  return x;
}

TEST(PlotPoints, FewPointsAreKeptAllButTheNonFinite) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {5, kNan, -kInfinity, 2, kInfinity, 7, 1};
  const PlotPoints p = plot_points(x, y, 1000);
  EXPECT_EQ(p.x, (std::vector<double>{0, 3, 5, 6}));
  EXPECT_EQ(p.y, (std::vector<double>{5, 2, 7, 1}));
}

TEST(PlotPoints, UpToFourAColumnAreKeptAsTheyAre) {
  // 40 points for 10 columns: thinning would keep as many.
  const std::vector<double> x = row_numbers(40);
  const std::vector<double> y = support::random_values(40, 7);
  const PlotPoints p = plot_points(x, y, 10);
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
}

// Many points: x = 0 ... n-1 in `columns` bins of equal width.
struct ManyCase {
  const char *name;
  std::size_t n;
  std::size_t columns;
  std::size_t nan_every;  // y is nan at every such index (0: never)
};

void PrintTo(const ManyCase &c, std::ostream *os) { *os << c.name; }

class PlotPointsMany : public ::testing::TestWithParam<ManyCase> {};

TEST_P(PlotPointsMany, EachBinKeepsItsFirstLowestHighestAndLastInOrder) {
  const ManyCase &c = GetParam();
  const std::vector<double> x = row_numbers(c.n);
  std::vector<double> y = support::random_values(c.n, 11);
  std::vector<std::size_t> finite;
  for (std::size_t i = 0; i < c.n; ++i) {
    if (c.nan_every != 0 && i % c.nan_every == 0) y[i] = kNan;
    if (std::isfinite(y[i])) finite.push_back(i);
  }
  const PlotPoints p = plot_points(x, y, c.columns);
  ASSERT_EQ(p.x.size(), p.y.size());
  EXPECT_LE(p.x.size(), 4 * c.columns);
  EXPECT_LT(p.x.size(), finite.size());

  // Every kept point is an input point (x is its index), in order, once.
  for (std::size_t k = 0; k < p.x.size(); ++k) {
    const auto i = static_cast<std::size_t>(p.x[k]);
    ASSERT_LT(i, c.n);
    EXPECT_EQ(p.y[k], y[i]) << "point " << k;
    if (k > 0) {
      EXPECT_LT(p.x[k - 1], p.x[k]) << "point " << k;
    }
  }
  // The first and the last finite point are there.
  EXPECT_EQ(p.x.front(), static_cast<double>(finite.front()));
  EXPECT_EQ(p.x.back(), static_cast<double>(finite.back()));

  // Per bin [b, b+1) * span / columns: its first, last, lowest and highest
  // finite point are kept, and nothing else of it.
  const double first = static_cast<double>(finite.front());
  const double span = static_cast<double>(finite.back()) - first;
  std::vector<std::vector<std::size_t>> bins(c.columns);
  for (const std::size_t i : finite) {
    const double at = (static_cast<double>(i) - first) * static_cast<double>(c.columns) / span;
    bins[std::min(static_cast<std::size_t>(at), c.columns - 1)].push_back(i);
  }
  std::vector<double> expected;
  for (const std::vector<std::size_t> &bin : bins) {
    if (bin.empty()) continue;
    const auto [low, high] = std::minmax_element(bin.begin(), bin.end(),
                                                 [&y](std::size_t a, std::size_t b) { return y[a] < y[b]; });
    std::vector<double> kept = {static_cast<double>(bin.front()), static_cast<double>(*low),
                                static_cast<double>(*high), static_cast<double>(bin.back())};
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    expected.insert(expected.end(), kept.begin(), kept.end());
  }
  EXPECT_EQ(p.x, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlotPointsMany,
    ::testing::Values(ManyCase{"ManyPointsABin", 100000, 1000, 0},
                      ManyCase{"BinsOfOneToFewPoints", 4001, 1000, 0},
                      ManyCase{"FewColumns", 10000, 3, 0},
                      ManyCase{"OneColumn", 1000, 1, 0},
                      ManyCase{"NanFirstAndEveryThird", 30000, 1000, 3},
                      ManyCase{"NanEveryOtherSoTheLastIsNan", 30000, 100, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlotPoints, ALonePeakAndALoneDipInAMillionPointsSurvive) {
  const std::size_t n = 1 << 20;
  const std::vector<double> x = row_numbers(n);
  std::vector<double> y(n, -60.0);
  y[123457] = 40.0;   // a tone
  y[987654] = -300.0; // an exact zero in dB
  const PlotPoints p = plot_points(x, y, 1000);
  EXPECT_LE(p.x.size(), 4000u);
  const auto peak = std::find(p.y.begin(), p.y.end(), 40.0);
  ASSERT_NE(peak, p.y.end());
  EXPECT_EQ(p.x[peak - p.y.begin()], 123457.0);
  const auto dip = std::find(p.y.begin(), p.y.end(), -300.0);
  ASSERT_NE(dip, p.y.end());
  EXPECT_EQ(p.x[dip - p.y.begin()], 987654.0);
}

TEST(PlotPoints, FrequenciesInHzBinByValueNotByIndex) {
  // x crowded at the start: the bins are of equal width in x, so the
  // crowded points share the first bin and the sparse ones keep their own.
  std::vector<double> x, y;
  for (int i = 0; i < 1000; ++i) {
    x.push_back(i * 1e-6);
    y.push_back(i % 2 == 0 ? 1.0 : -1.0);
  }
  for (int i = 1; i <= 9; ++i) {
    x.push_back(i * 0.1);
    y.push_back(static_cast<double>(i));
  }
  const PlotPoints p = plot_points(x, y, 10);
  // First bin: x[0] (first and a highest), x[1] (a lowest), x[999] (last);
  // then one point in each of the nine other bins.
  std::vector<double> expected = {x[0], x[1], x[999]};
  expected.insert(expected.end(), x.begin() + 1000, x.end());
  EXPECT_EQ(p.x, expected);
}

}  // namespace

// The rows fft prints beyond re and im, on spectra worked by hand.
#include "kelhost/spectrum_rows.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "kelhost/window.h"

namespace {

using kelhost::RowRules;
using kelhost::Scale;

// The spectrum of n = 4 samples 1 + cos(2 pi j / 4) * 2: rows (4, 0), (4, 0), (0, 0).
const std::vector<double> kSpectrum = {4, 0, 4, 0, 0, 0};

TEST(SpectrumRows, ScalesAtTheEdgesAndInside) {
  struct Row {
    Scale scale;
    bool db;
    double values[3];  // the magnitude column at rows 0, 1, 2
  };
  const Row rows[] = {
      {Scale::kRaw, false, {4, 4, 0}},
      {Scale::kAmplitude, false, {1, 2, 0}},  // DC divided by n, inside by n/2
      {Scale::kPower, false, {1, 4, 0}},
      {Scale::kAmplitude, true, {0, 20 * std::log10(2.0), kelhost::kDbFloor}},
      {Scale::kPower, true, {0, 10 * std::log10(4.0), kelhost::kDbFloor}},
      {Scale::kRaw, true, {20 * std::log10(4.0), 20 * std::log10(4.0), -300}},
  };
  for (const Row &r : rows) {
    RowRules rules;
    rules.scale = r.scale;
    rules.db = r.db;
    const std::vector<double> table = kelhost::spectrum_rows(kSpectrum, 4, rules);
    ASSERT_EQ(table.size(), 15u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(table[5 * k + 3], r.values[k]) << "row " << k;
      EXPECT_EQ(table[5 * k], k) << "the row number without a rate";
    }
  }
}

// The Nyquist row of an even length is an edge like DC: divided by n.
TEST(SpectrumRows, NyquistRowOfAnEvenLength) {
  RowRules rules;
  rules.scale = Scale::kAmplitude;
  const std::vector<double> table = kelhost::spectrum_rows(std::vector<double>{0, 0, 0, 0, -8, 0}, 4, rules);
  EXPECT_EQ(table[5 * 2 + 3], 2.0);
  // For odd n the last row is inside.
  const std::vector<double> odd = kelhost::spectrum_rows(std::vector<double>{0, 0, 0, 0, -10, 0}, 5, rules);
  EXPECT_EQ(odd[5 * 2 + 3], 4.0);
}

TEST(SpectrumRows, FrequencyOverflowsOnlyWhenItIsTooLarge) {
  EXPECT_EQ(kelhost::row_frequency(3, 6, 1e308), 5e307);
  EXPECT_EQ(kelhost::row_frequency(1, 3, 1000.0), 1000.0 / 3.0);
  EXPECT_EQ(kelhost::row_frequency(1, 2, DBL_MAX), DBL_MAX / 2);
  EXPECT_EQ(kelhost::row_frequency(0, 2, DBL_MAX), 0.0);
}

TEST(Window, CoherentGainIsTheMeanOfTheWindow) {
  struct Row {
    kelhost::Window window;
    double gain;
  };
  for (const Row &r : {Row{kelhost::Window::kRect, 1.0}, Row{kelhost::Window::kHann, 0.5},
                       Row{kelhost::Window::kHamming, 0.54}, Row{kelhost::Window::kBlackman, 0.42}}) {
    for (const std::size_t n : {3u, 8u, 1001u}) {
      std::vector<double> ones(n, 1.0);
      const double sum = kelhost::apply_window(r.window, ones);
      EXPECT_NEAR(sum / static_cast<double>(n), r.gain, 1e-12) << kelhost::window_name(r.window) << " n = " << n;
      double mean = 0.0;
      for (const double w : ones) mean += w;
      EXPECT_NEAR(mean, sum, 1e-12 * static_cast<double>(n)) << "the sum returned is of the window applied";
    }
  }
  // Periodic forms: hann is 0 at j = 0 and 1 at j = n/2.
  std::vector<double> hann(8, 1.0);
  kelhost::apply_window(kelhost::Window::kHann, hann);
  EXPECT_EQ(hann[0], 0.0);
  EXPECT_EQ(hann[4], 1.0);
}

}  // namespace

// The window coefficients fft multiplies the signal by, against the periodic
// forms of docs/kelhost.md worked in long double. The coherent gain alone
// cannot tell 0.54 - 0.46 cos t from 0.54 - 0.44 cos t (the cosine sums to
// zero), so the coefficients are read one by one.
#include "kelhost/window.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kelhost::Window;

// t = 2 pi j / n carries a rounding of up to an ulp or two of 2 pi, which the
// cosine passes on whole; the sums and products add an ulp of 1 each.
// Measured within 3.1 * DBL_EPSILON over every j for n = 3 ... 4096; a weight
// off by 0.01 or a flipped sign moves some coefficient here by 1e-3 or more.
constexpr long double kCoefficientBound = 16 * DBL_EPSILON;

using Formula = long double (*)(long double t);

// The table in docs/kelhost.md, t = 2 pi j / n.
long double rect(long double) { return 1.0L; }
long double hann(long double t) { return 0.5L - 0.5L * std::cos(t); }
long double hamming(long double t) { return 0.54L - 0.46L * std::cos(t); }
long double blackman(long double t) { return 0.42L - 0.5L * std::cos(t) + 0.08L * std::cos(2.0L * t); }

struct WindowRow {
  const char *name;
  Window window;
  Formula formula;
  long double gain;  // the documented coherent gain, the mean of w[j]
  // The documented values at t = 0, pi/2 and pi, exact numbers read off the
  // formula by hand (the double arithmetic may round them).
  long double at_0;
  long double at_quarter;
  long double at_half;
};

// A failing row names its window rather than dumping its bytes.
void PrintTo(const WindowRow &r, std::ostream *os) { *os << r.name; }

class WindowTable : public testing::TestWithParam<WindowRow> {};

// The coefficients, as apply_window leaves them in a signal of ones.
std::vector<double> coefficients(Window window, std::size_t n, double *sum) {
  std::vector<double> w(n, 1.0);
  *sum = kelhost::apply_window(window, w);
  return w;
}

long double expected(const WindowRow &r, std::size_t j, std::size_t n) {
  const long double t = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) /
                        static_cast<long double>(n);
  return r.formula(t);
}

TEST_P(WindowTable, CoefficientsFollowThePeriodicForm) {
  const WindowRow &r = GetParam();
  EXPECT_EQ(kelhost::window_name(r.window), r.name);
  // An even length with samples at t = pi/2 and pi, and an odd one without.
  for (const std::size_t n : {16u, 9u}) {
    double sum = 0.0;
    const std::vector<double> w = coefficients(r.window, n, &sum);
    // j = 5 is an odd position off the axes; j = n - 1 is w[1] again in the
    // periodic form, where the symmetric form (t = 2 pi j / (n - 1)) would
    // repeat w[0].
    for (const std::size_t j : {std::size_t{0}, n / 4, n / 2, std::size_t{5}, n - 1}) {
      EXPECT_NEAR(w[j], expected(r, j, n), kCoefficientBound) << r.name << " n = " << n << " j = " << j;
    }
    EXPECT_NEAR(w[0], r.at_0, kCoefficientBound) << r.name << " n = " << n;
    if (n % 4 == 0) {
      EXPECT_NEAR(w[n / 4], r.at_quarter, kCoefficientBound) << r.name << " n = " << n;
      EXPECT_NEAR(w[n / 2], r.at_half, kCoefficientBound) << r.name << " n = " << n;
    }
    // The sum apply_window returns is what --scale amplitude divides by: n
    // times the coherent gain.
    const long double n_long = static_cast<long double>(n);
    EXPECT_NEAR(sum, n_long * r.gain, n_long * kCoefficientBound) << r.name << " n = " << n;
  }
}

// Each value is multiplied by its coefficient, not replaced by it.
TEST_P(WindowTable, MultipliesEachValue) {
  const WindowRow &r = GetParam();
  const std::size_t n = 9;
  double sum = 0.0;
  const std::vector<double> w = coefficients(r.window, n, &sum);
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = 3.0 - static_cast<double>(j);
  const std::vector<double> before = x;
  EXPECT_EQ(kelhost::apply_window(r.window, x), sum);
  for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(x[j], before[j] * w[j]) << r.name << " j = " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTable,
    testing::Values(WindowRow{"rect", Window::kRect, rect, 1.0L, 1.0L, 1.0L, 1.0L},
                    WindowRow{"hann", Window::kHann, hann, 0.5L, 0.0L, 0.5L, 1.0L},
                    WindowRow{"hamming", Window::kHamming, hamming, 0.54L, 0.08L, 0.54L, 1.0L},
                    WindowRow{"blackman", Window::kBlackman, blackman, 0.42L, 0.0L, 0.34L, 1.0L}),
    [](const testing::TestParamInfo<WindowRow> &info) { return std::string(info.param.name); });

}  // namespace

// "FFT" against a long-double direct DFT, and "IFFT"("FFT"(x)) = n x, for
// every length from 2 to 300 and for large lengths of each method.
//
// Bounds are relative RMS errors over the returned values. The fixed
// arithmetic has its own error growth: the power-of-two method grows like
// log n; the chirp-z methods grow about linearly with n, because the chirp
// angle (pi t) t / n is evaluated without reducing t^2; the direct
// recurrence grows with n too but is used only below 100. A wrong sign,
// twiddle or index gives an error of order 1, far above every bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "module_fixture.h"

namespace kelitest {
namespace {

using refhost::Matrix;

constexpr double kEps = 2.220446049250313e-16;

bool power_of_two(int n) { return (n & (n - 1)) == 0; }

// Relative RMS error bound of a transform of length n (FFT or IFFT).
double error_bound(int n) {
  if (n < 100 && n % 2 == 1) return 8 * kEps * n;  // direct recurrence
  // Radix-4/radix-2 passes: log n from the passes, and a slow drift of the
  // rotation recurrence along the long passes of large n.
  if (power_of_two(n)) return 4 * kEps * (std::log2(n) + n / 4096.0);
  return 2 * kEps * n + 64 * kEps;  // chirp-z: the unreduced chirp angle
}

struct ErrorSum {
  long double err2 = 0, ref2 = 0;
  void add(long double got, long double want) {
    err2 += (got - want) * (got - want);
    ref2 += want * want;
  }
  double relative() const { return static_cast<double>(sqrtl(err2 / ref2)); }
};

std::string scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

class Accuracy : public ModuleTest {
 protected:
  // Checks the spectrum at the given bins against the oracle, then the round
  // trip; records both errors.
  void check_length(int n, const std::vector<int64_t> &bins) {
    const std::vector<double> x = random_signal(n, 1000 + n);
    Matrix spectrum;
    ASSERT_EQ(call("FFT", column(x), &spectrum), KELI_STATUS_OK) << n;
    ASSERT_EQ(spectrum.rows, n / 2 + 1);

    ErrorSum forward;
    for (int64_t k : bins) {
      const auto [re, im] = dft_bin(x, k);
      forward.add(spectrum.values[2 * k], re);
      forward.add(spectrum.values[2 * k + 1], im);
    }
    EXPECT_LT(forward.relative(), error_bound(n)) << "FFT, n = " << n;

    Matrix back;
    ASSERT_EQ(call("IFFT", spectrum, &back), KELI_STATUS_OK) << n;
    ASSERT_EQ(back.rows, n) << "the last imaginary part decides the length";
    ErrorSum round_trip;
    for (int j = 0; j < n; ++j) round_trip.add(back.values[j], static_cast<long double>(n) * x[j]);
    EXPECT_LT(round_trip.relative(), 2 * error_bound(n)) << "IFFT(FFT(x)), n = " << n;

    RecordProperty("n" + std::to_string(n) + "_fft", scientific(forward.relative()));
    RecordProperty("n" + std::to_string(n) + "_roundtrip", scientific(round_trip.relative()));
  }
};

TEST_F(Accuracy, EveryLengthFrom2To300) {
  for (int n = 2; n <= 300; ++n) {
    std::vector<int64_t> bins;
    for (int64_t k = 0; k <= n / 2; ++k) bins.push_back(k);
    check_length(n, bins);
  }
}

// Large lengths, one per method: the oracle at 0, n/2, and a spread of bins.
class LargeAccuracy : public Accuracy, public ::testing::WithParamInterface<int> {};

TEST_P(LargeAccuracy, SampledBinsAndFullRoundTrip) {
  const int n = GetParam();
  std::vector<int64_t> bins = {0, 1, 2, n / 2 - 1, n / 2};
  for (int64_t k : support::random_indices(60, n / 2 + 1, static_cast<uint64_t>(n))) {
    bins.push_back(k);
  }
  check_length(n, bins);
}

INSTANTIATE_TEST_SUITE_P(Methods, LargeAccuracy,
                         ::testing::Values(1 << 16, 100000, 100001),
                         [](const auto &info) { return "n" + std::to_string(info.param); });

}  // namespace
}  // namespace kelitest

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

#include <algorithm>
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

// Relative RMS over the values added, and the largest error, which
// normwise() divides by the largest reference value of the whole transform.
struct ErrorSum {
  long double err2 = 0, ref2 = 0, max_err = 0;
  void add(long double got, long double want) {
    err2 += (got - want) * (got - want);
    ref2 += want * want;
    max_err = std::max(max_err, fabsl(got - want));
  }
  double relative() const { return static_cast<double>(sqrtl(err2 / ref2)); }
  double normwise(long double max_ref) const { return static_cast<double>(max_err / max_ref); }
};

// Errors of one length, in the metrics of docs/accuracy.md.
struct Measured {
  double fft_max = 0, fft_rms = 0, trip_max = 0, trip_rms = 0;
};

std::string scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", v);
  return text;
}

class Accuracy : public ModuleTest {
 protected:
  // Checks the spectrum at the given bins against the oracle, then the round
  // trip; records both errors and returns them.
  Measured check_length(int n, const std::vector<int64_t> &bins, uint64_t seed) {
    const std::vector<double> x = random_signal(n, seed);
    Matrix spectrum;
    Measured m;
    EXPECT_EQ(call("FFT", column(x), &spectrum), KELI_STATUS_OK) << n;
    if (spectrum.rows != n / 2 + 1) {
      ADD_FAILURE() << "FFT of " << n << " values gave " << spectrum.rows << " rows";
      return m;
    }

    ErrorSum forward;
    long double max_bin = 0;  // the largest |X| of the spectrum, from the result itself
    for (int k = 0; k <= n / 2; ++k)
      max_bin = std::max(max_bin, hypotl(spectrum.values[2 * k], spectrum.values[2 * k + 1]));
    for (int64_t k : bins) {
      const auto [re, im] = dft_bin(x, k);
      // |error| of the complex value, added as its two parts
      forward.add(spectrum.values[2 * k], re);
      forward.add(spectrum.values[2 * k + 1], im);
      forward.max_err = std::max(forward.max_err, hypotl(spectrum.values[2 * k] - re,
                                                         spectrum.values[2 * k + 1] - im));
    }
    EXPECT_LT(forward.relative(), error_bound(n)) << "FFT, n = " << n;

    Matrix back;
    EXPECT_EQ(call("IFFT", spectrum, &back), KELI_STATUS_OK) << n;
    if (back.rows != n) {
      ADD_FAILURE() << "the last imaginary part decides the length: " << back.rows << " for " << n;
      return m;
    }
    ErrorSum round_trip;
    long double max_sample = 0;
    for (int j = 0; j < n; ++j) {
      const long double want = static_cast<long double>(n) * x[j];
      round_trip.add(back.values[j], want);
      max_sample = std::max(max_sample, fabsl(want));
    }
    EXPECT_LT(round_trip.relative(), 2 * error_bound(n)) << "IFFT(FFT(x)), n = " << n;

    RecordProperty("n" + std::to_string(n) + "_fft", scientific(forward.relative()));
    RecordProperty("n" + std::to_string(n) + "_roundtrip", scientific(round_trip.relative()));
    m.fft_max = forward.normwise(max_bin);
    m.fft_rms = forward.relative();
    m.trip_max = round_trip.normwise(max_sample);
    m.trip_rms = round_trip.relative();
    return m;
  }
};

TEST_F(Accuracy, EveryLengthFrom2To300) {
  for (int n = 2; n <= 300; ++n) {
    std::vector<int64_t> bins;
    for (int64_t k = 0; k <= n / 2; ++k) bins.push_back(k);
    check_length(n, bins, 1000 + n);
  }
}

// Lengths of each method from the tables of docs/accuracy.md, on the same
// input (seed 7000 + n). The bounds are about four times the published max
// and rms figures, rounded up: room for the last-bit differences of the C
// library's sine and cosine between targets, none for a method that got
// less accurate.
struct Published {
  const char *why;
  int n;
  double fft_max, fft_rms, trip_max, trip_rms;
};

const Published kPublished[] = {
    {"direct_largest", 99, 4e-14, 3e-14, 7e-14, 4e-14},
    {"pow2_4096", 4096, 1e-14, 8e-15, 2e-14, 8e-15},
    {"pow2_65536_rotation_drift", 65536, 5e-14, 4e-14, 8e-14, 3e-14},
    {"even_1000", 1000, 8e-13, 4e-13, 4e-13, 2e-13},
    {"even_100000_unreduced_chirp", 100000, 4e-11, 4e-11, 6e-11, 2e-11},
    {"odd_1001", 1001, 7e-13, 6e-13, 2e-12, 8e-13},
    {"odd_100001_unreduced_chirp", 100001, 6e-11, 6e-11, 4e-10, 8e-11},
};

// The oracle at 0, 1, 2, n/2 - 1, n/2 and a spread of bins (all bins for
// short lengths).
class LargeAccuracy : public Accuracy, public ::testing::WithParamInterface<Published> {};

TEST_P(LargeAccuracy, SampledBinsAndFullRoundTripWithinPublishedBounds) {
  const Published &row = GetParam();
  const int n = row.n;
  std::vector<int64_t> bins;
  if (n <= 1000) {
    for (int64_t k = 0; k <= n / 2; ++k) bins.push_back(k);
  } else {
    bins = {0, 1, 2, n / 2 - 1, n / 2};
    for (int64_t k : support::random_indices(60, n / 2 + 1, static_cast<uint64_t>(n))) bins.push_back(k);
  }
  const Measured m = check_length(n, bins, 7000 + n);
  RecordProperty("fft_max", scientific(m.fft_max));
  RecordProperty("trip_max", scientific(m.trip_max));
  EXPECT_LT(m.fft_max, row.fft_max) << "FFT max error, n = " << n;
  EXPECT_LT(m.fft_rms, row.fft_rms) << "FFT rms error, n = " << n;
  EXPECT_LT(m.trip_max, row.trip_max) << "IFFT(FFT(x)) max error, n = " << n;
  EXPECT_LT(m.trip_rms, row.trip_rms) << "IFFT(FFT(x)) rms error, n = " << n;
}

INSTANTIATE_TEST_SUITE_P(Methods, LargeAccuracy, ::testing::ValuesIn(kPublished),
                         [](const auto &info) { return std::string(info.param.why); });

}  // namespace
}  // namespace kelitest

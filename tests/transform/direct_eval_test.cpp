// Direct evaluators: small cases worked by hand, what they overwrite and
// what they do not read, and random cases against long-double sums.
#include "transform/direct_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/dft_oracle.h"
#include "tests/support/bits.h"
#include "tests/support/random_values.h"
#include "numeric/constants.h"

namespace {

using support::bits;
using oracle::kEps;

// The step 2*pi/n as the transform entries form it.

// Accuracy bound (error relative to sum |x|, per value). The recurrence
// turns n times, each turn adding a few ulps of rounding. With the callers'
// angle k*d, d = 2 pi/n rounded, the angle j*k*d of the far terms is off by
// up to about (pi/2) n ulps. Budget 8 + 2n ulps (measured at most 0.32 n ulps
// up to n = 99 on random data).
double direct_bound(int n) { return kEps * (8.0 + 2.0 * static_cast<double>(n)); }

double l1(const double *x, int n) {
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += std::fabs(x[j]);
  return s;
}

// ---------------------------------------------------------------------------
// Hand cases.

struct FrequencyRow {
  const char *name;
  std::vector<double> x;
  double theta;
  double want_re, want_im;
  bool exact;  // otherwise within direct_bound(n) * sum |x|
};

const FrequencyRow kFrequencyRows[] = {
    // theta = 0: no rotation, the plain sum (exact for these integers) and
    // an imaginary part of exactly +0.0.
    {"theta0_plain_sum", {1, -2, 3, 4, 10}, 0.0, 16.0, 0.0, true},
    {"theta0_negative_sum", {-1, -2, -3}, 0.0, -6.0, 0.0, true},
    // 1 + 2 e^{2 pi i/3} + 3 e^{4 pi i/3} = -1.5 - (sqrt 3)/2 i.
    {"third_turn", {1, 2, 3}, kTwoPi / 3, -1.5, -0.8660254037844386, false},
    // Two values, half a turn: x0 - x1.
    {"half_turn", {5, 2}, kTwoPi / 2, 3.0, 0.0, false},
};

class DftSingleFrequencyHandTest : public testing::TestWithParam<FrequencyRow> {};

TEST_P(DftSingleFrequencyHandTest, Value) {
  const FrequencyRow &row = GetParam();
  const int n = static_cast<int>(row.x.size());
  double re = 0.0, im = 0.0;
  dft_single_frequency(row.x.data(), n, row.theta, &re, &im);
  if (row.exact) {
    EXPECT_EQ(re, row.want_re);
    EXPECT_EQ(bits(im), bits(row.want_im));  // +0.0, not -0.0
  } else {
    const double tol = direct_bound(n) * l1(row.x.data(), n);
    EXPECT_NEAR(re, row.want_re, tol);
    EXPECT_NEAR(im, row.want_im, tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DftSingleFrequencyHandTest, testing::ValuesIn(kFrequencyRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct SampleRow {
  const char *name;
  std::vector<double> re, im;
  double theta;
  double want_c, want_s;
  bool exact;  // otherwise within 2 * direct_bound(2m) * sum (|re| + |im|)
};

const SampleRow kSampleRows[] = {
    // theta = 0: twice the sum of re, and exactly +0.0.
    {"theta0", {1, 2, -4, 8}, {0, 3, 5, 7}, 0.0, 14.0, 0.0, true},
    // m = 1: 2*re[0] and exactly +0.0; im[0] plays no part.
    {"m1", {2.5}, {9}, 1.0, 5.0, 0.0, true},
    // 2*(1 + 2 cos(2 pi/3)) = 0 and 2*3 sin(2 pi/3) = 3 sqrt 3.
    {"third_turn", {1, 2}, {0, 3}, kTwoPi / 3, 0.0, 5.196152422706632, false},
};

class IdftSingleSampleHandTest : public testing::TestWithParam<SampleRow> {};

TEST_P(IdftSingleSampleHandTest, Value) {
  const SampleRow &row = GetParam();
  const int m = static_cast<int>(row.re.size());
  double c = 0.0, s = 0.0;
  idft_single_sample(row.re.data(), row.im.data(), m, row.theta, &c, &s);
  if (row.exact) {
    EXPECT_EQ(c, row.want_c);
    EXPECT_EQ(bits(s), bits(row.want_s));  // +0.0, not -0.0
  } else {
    const double tol = 2.0 * direct_bound(2 * m) * (l1(row.re.data(), m) + l1(row.im.data(), m));
    EXPECT_NEAR(c, row.want_c, tol);
    EXPECT_NEAR(s, row.want_s, tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, IdftSingleSampleHandTest, testing::ValuesIn(kSampleRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Outputs and inputs: whatever the outputs held before does not leak into the
// result, and im[0] is not read.

TEST(DirectEvalInputTest, OutputsAreOverwrittenWhateverTheyHeld) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> x = support::random_values(9, 1);
  const std::vector<double> im = support::random_values(9, 2);
  for (double prior : {0.0, nan, -1.0e300}) {
    double re_a = prior, im_a = prior, re_b = 0.0, im_b = 0.0;
    dft_single_frequency(x.data(), 9, 0.7, &re_a, &im_a);
    dft_single_frequency(x.data(), 9, 0.7, &re_b, &im_b);
    EXPECT_EQ(bits(re_a), bits(re_b));
    EXPECT_EQ(bits(im_a), bits(im_b));

    double c_a = prior, s_a = prior, c_b = 0.0, s_b = 0.0;
    idft_single_sample(x.data(), im.data(), 9, 0.7, &c_a, &s_a);
    idft_single_sample(x.data(), im.data(), 9, 0.7, &c_b, &s_b);
    EXPECT_EQ(bits(c_a), bits(c_b));
    EXPECT_EQ(bits(s_a), bits(s_b));
  }
}

TEST(DirectEvalInputTest, SampleDoesNotReadFrequencyZeroImaginaryPart) {
  std::vector<double> re = support::random_values(6, 3);
  std::vector<double> im_zero = support::random_values(6, 4);
  std::vector<double> im_nan = im_zero;
  im_zero[0] = 0.0;
  im_nan[0] = std::numeric_limits<double>::quiet_NaN();
  double c_a, s_a, c_b, s_b;
  idft_single_sample(re.data(), im_zero.data(), 6, 1.1, &c_a, &s_a);
  idft_single_sample(re.data(), im_nan.data(), 6, 1.1, &c_b, &s_b);
  EXPECT_EQ(bits(c_a), bits(c_b));
  EXPECT_EQ(bits(s_a), bits(s_b));
}

// No caller passes an empty sequence; the sums are then zero and nothing is
// read.
TEST(DirectEvalInputTest, EmptySequencesSumToZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n : {0, -3}) {
    double re = nan, im = nan, c = nan, s = nan;
    dft_single_frequency(nullptr, n, 0.5, &re, &im);
    idft_single_sample(nullptr, nullptr, n, 0.5, &c, &s);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(s, 0.0);
  }
}

// ---------------------------------------------------------------------------
// Against long double.

class DirectEvalOracleTest : public testing::TestWithParam<int> {};

// As the FFT entry calls it: theta = k*d, d = 2 pi/n, for every returned
// frequency, against the DFT with the index reduced before the angle.
TEST_P(DirectEvalOracleTest, FrequencyAsTheTransformUsesIt) {
  const int n = GetParam();
  const std::vector<double> x = support::random_values(n, 10 + n);
  const double d = kTwoPi / n;
  const int np = n / 2 + 1;
  const auto want = oracle::dft_bins(x.data(), nullptr, n, +1, oracle::all_bins(np));
  const double tol = direct_bound(n) * l1(x.data(), n);
  for (int k = 0; k < np; ++k) {
    double re, im;
    dft_single_frequency(x.data(), n, k * d, &re, &im);
    EXPECT_NEAR(re, static_cast<double>(want[k].real()), tol) << "k = " << k;
    EXPECT_NEAR(im, static_cast<double>(want[k].imag()), tol) << "k = " << k;
  }
}

// Any angle, positive or negative, small or past a turn: against the sums
// with cos and sin of j*theta taken in long double.
TEST_P(DirectEvalOracleTest, FrequencyAtRandomAngles) {
  const int n = GetParam();
  const std::vector<double> x = support::random_values(n, 20 + n);
  const std::vector<double> angles = support::random_values(8, 30 + n);
  const double tol = direct_bound(n) * l1(x.data(), n);
  for (double u : angles) {
    for (double theta : {4.0 * u, 1.0e-3 * u}) {
      long double wr = 0.0L, wi = 0.0L;
      for (int j = 0; j < n; ++j) {
        const long double a = static_cast<long double>(j) * theta;
        wr += x[j] * cosl(a);
        wi += x[j] * sinl(a);
      }
      double re, im;
      dft_single_frequency(x.data(), n, theta, &re, &im);
      EXPECT_NEAR(re, static_cast<double>(wr), tol) << "theta = " << theta;
      EXPECT_NEAR(im, static_cast<double>(wi), tol) << "theta = " << theta;
    }
  }
}

// As the IFFT entry calls it: m = (n + 1)/2 coefficients, theta = t*d.
TEST_P(DirectEvalOracleTest, SampleAsTheInverseUsesIt) {
  const int n = GetParam();
  const int m = (n + 1) / 2;
  const std::vector<double> re = support::random_values(m, 40 + n);
  const std::vector<double> im = support::random_values(m, 50 + n);
  const double d = kTwoPi / n;
  const double tol = 2.0 * direct_bound(n) * (l1(re.data(), m) + l1(im.data(), m));
  for (int t = 0; t < n; ++t) {
    long double wc = re[0], ws = 0.0L;
    for (int k = 1; k < m; ++k) {
      const oracle::cld e = oracle::unit_root(n, +1, (k * t) % n);
      wc += re[k] * e.real();
      ws += im[k] * e.imag();
    }
    double c, s;
    idft_single_sample(re.data(), im.data(), m, t * d, &c, &s);
    EXPECT_NEAR(c, static_cast<double>(2.0L * wc), tol) << "t = " << t;
    EXPECT_NEAR(s, static_cast<double>(2.0L * ws), tol) << "t = " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DirectEvalOracleTest,
                         testing::Values(2, 3, 5, 7, 17, 51, 97, 99),
                         [](const auto &info) { return "n" + std::to_string(info.param); });

// The side-by-side forms must give the bits of the single forms, whether
// the count fills whole batches or leaves a tail: a lane fed the wrong angle
// or sample, or a tail that skips or repeats an index, shows here.
struct BatchRow {
  const char *name;
  int n;
  int count;
  const char *why;
};

const BatchRow kBatchRows[] = {
    {"n3", 3, 2, "fewer angles than one batch: the single forms alone"},
    {"n17", 17, 9, "one batch and a tail of one"},
    {"n99", 99, 50, "the longest direct transform"},
    {"n64_whole_batches", 64, 16, "whole batches, no tail"},
};

class DirectBatchTest : public testing::TestWithParam<BatchRow> {};

TEST_P(DirectBatchTest, FrequenciesSameBitsAsSingleForm) {
  const BatchRow &row = GetParam();
  const std::vector<double> x = support::random_values(row.n, 31);
  const double d = 6.283185307179586 / row.n;
  std::vector<double> re(row.count), im(row.count), re2(row.count), im2(row.count);
  for (int k = 0; k < row.count; ++k)
    dft_single_frequency(x.data(), row.n, static_cast<double>(k) * d, &re[k], &im[k]);
  dft_frequencies(x.data(), row.n, d, row.count, re2.data(), im2.data());
  for (int k = 0; k < row.count; ++k) {
    EXPECT_EQ(support::bits(re[k]), support::bits(re2[k])) << row.why << ", k = " << k;
    EXPECT_EQ(support::bits(im[k]), support::bits(im2[k])) << row.why << ", k = " << k;
  }
}

TEST_P(DirectBatchTest, SamplesSameBitsAsSingleForm) {
  const BatchRow &row = GetParam();
  const int m = row.count;       // coefficients
  const int len = 2 * m + 1;     // output length, odd
  const std::vector<double> re = support::random_values(m, 32);
  const std::vector<double> im = support::random_values(m, 33);
  const double d = 6.283185307179586 / len;
  std::vector<double> y(len, 0.0), y2(len, 0.0);
  for (int t = 1; t < m; ++t)
    idft_single_sample(re.data(), im.data(), m, static_cast<double>(t) * d, &y[t], &y[len - t]);
  idft_samples(re.data(), im.data(), m, d, m, y2.data(), len);
  for (int i = 0; i < len; ++i)
    EXPECT_EQ(support::bits(y[i]), support::bits(y2[i])) << row.why << ", y[" << i << "]";
}

INSTANTIATE_TEST_SUITE_P(Rows, DirectBatchTest, testing::ValuesIn(kBatchRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// chirpz_dft: accuracy against the long-double DFT for lengths that are not
// powers of two, with the FFT lengths the callers choose; return codes and
// what the arrays hold after a refusal.
#include "kernels/chirpz_dft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/dft_oracle.h"
#include "tests/support/bits.h"

namespace {

using support::bits;
using oracle::kEps;

// Accuracy bound of chirpz_dft (relative RMS against the exact DFT).
// The chirp angle pi*i^2/n is evaluated from i^2 without reduction modulo
// 2n, so near i = n it carries an absolute error of about ulp(pi*n); the
// relative error of the transform grows linearly with n (measured 0.75 to
// 0.96 n ulps for n >= 12, e.g. 2.0e-13 at n = 1000). Budget 2n ulps for
// that, 16 for small n, and three times the power-of-two FFT's own bound for
// the convolution at length m.
double chirp_bound(int n, int m) {
  const double fft_part =
      2.0 * std::log2(static_cast<double>(m)) + static_cast<double>(m) / 256.0;
  return kEps * (16.0 + 2.0 * static_cast<double>(n) + 3.0 * fft_part);
}

int pow2_at_least(long long v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

// ---------------------------------------------------------------------------
// Against the oracle.

struct OracleRow {
  int n;
  int m;
  int direction;
  const char *why;  // which rule chose m
};

// For each length: the smallest m >= 2n - 1; the even-length caller's E
// (power-of-two bound of the full length 2n); the odd-length caller's 2E
// (twice the bound of n); and a roomier 2*(smallest). Duplicates dropped.
std::vector<OracleRow> oracle_rows() {
  std::vector<OracleRow> rows;
  for (int n : {2, 3, 5, 12, 13, 99, 100, 101, 1000, 1001, 4097}) {
    const struct {
      int m;
      const char *why;
    } choices[] = {
        {pow2_at_least(2LL * n - 1), "min"},
        {pow2_at_least(2LL * n), "evenE"},
        {2 * pow2_at_least(n), "odd2E"},
        {2 * pow2_at_least(2LL * n - 1), "roomy"},
    };
    std::vector<int> seen;
    for (const auto &c : choices) {
      bool dup = false;
      for (int s : seen) dup = dup || s == c.m;
      if (dup) continue;
      seen.push_back(c.m);
      rows.push_back({n, c.m, +1, c.why});
      rows.push_back({n, c.m, -1, c.why});
    }
  }
  return rows;
}

std::string oracle_row_name(const testing::TestParamInfo<OracleRow> &info) {
  return "n" + std::to_string(info.param.n) + "_m" + std::to_string(info.param.m) + "_" +
         info.param.why + (info.param.direction > 0 ? "_fwd" : "_inv");
}

class ChirpzOracleTest : public testing::TestWithParam<OracleRow> {};

TEST_P(ChirpzOracleTest, MatchesLongDoubleDft) {
  const OracleRow &row = GetParam();
  const size_t m = static_cast<size_t>(row.m);
  const uint64_t seed = static_cast<uint64_t>(row.n * 31 + row.m + row.direction);
  std::vector<double> re = support::random_values(m, seed);
  std::vector<double> im = support::random_values(m, seed + 1);
  const std::vector<double> re0 = re, im0 = im;
  std::vector<double> work_re(m), work_im(m);
  ASSERT_EQ(chirpz_dft(re.data(), im.data(), work_re.data(), work_im.data(), row.n, row.m,
                       row.direction),
            0);
  const std::vector<int> bins =
      row.n <= 4096 ? oracle::all_bins(row.n) : oracle::sample_bins(row.n, 200, seed);
  const auto want = oracle::dft_bins(re0.data(), im0.data(), row.n, row.direction, bins);
  EXPECT_LE(oracle::relative_rms(re.data(), im.data(), bins, want), chirp_bound(row.n, row.m));
}

INSTANTIATE_TEST_SUITE_P(Rows, ChirpzOracleTest, testing::ValuesIn(oracle_rows()),
                         oracle_row_name);

// What re/im hold past n and what the working arrays hold on entry does not
// matter: the padding is zeroed before use. NaN there would show.
TEST(ChirpzInputTest, PaddingAndWorkContentsAreIgnored) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int direction : {1, -1}) {
    const int n = 13, m = 64;
    const std::vector<double> x_re = support::random_values(n, 5);
    const std::vector<double> x_im = support::random_values(n, 6);
    std::vector<double> re_a(m, 0.0), im_a(m, 0.0), wr_a(m, 0.0), wi_a(m, 0.0);
    std::vector<double> re_b(m, nan), im_b(m, nan), wr_b(m, nan), wi_b(m, nan);
    for (int i = 0; i < n; ++i) {
      re_a[i] = re_b[i] = x_re[i];
      im_a[i] = im_b[i] = x_im[i];
    }
    ASSERT_EQ(chirpz_dft(re_a.data(), im_a.data(), wr_a.data(), wi_a.data(), n, m, direction), 0);
    ASSERT_EQ(chirpz_dft(re_b.data(), im_b.data(), wr_b.data(), wi_b.data(), n, m, direction), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(bits(re_a[i]), bits(re_b[i])) << "direction " << direction << ", re[" << i << "]";
      EXPECT_EQ(bits(im_a[i]), bits(im_b[i])) << "direction " << direction << ", im[" << i << "]";
    }
  }
}

// ---------------------------------------------------------------------------
// Length one, worked by hand: the chirp is 1, every product is by 1 or 0,
// and the two FFTs of length 2 give (2a, 2b) which the 1/m halves.

TEST(ChirpzEdgeTest, OneValueIsItsOwnTransform) {
  for (int direction : {1, -1}) {
    for (double a : {0.75, -3.5e7, 1.0e-300}) {
      const double b = -0.1 * a + 0.5;
      double re[2] = {a, 123.0}, im[2] = {b, -7.0};
      double work_re[2] = {9.0, 9.0}, work_im[2] = {9.0, 9.0};
      ASSERT_EQ(chirpz_dft(re, im, work_re, work_im, 1, 2, direction), 0);
      EXPECT_EQ(bits(re[0]), bits(a)) << "direction " << direction;
      EXPECT_EQ(bits(im[0]), bits(b)) << "direction " << direction;
    }
  }
}

// m = 1: the premultiplication runs (chirp 1 + 0i into the working arrays),
// then the first FFT refuses the length with code 1.
TEST(ChirpzEdgeTest, FftLengthOneIsRefusedAfterThePremultiplication) {
  for (int direction : {1, -1}) {
    double re[1] = {2.5}, im[1] = {-4.25};
    double work_re[1] = {7.0}, work_im[1] = {7.0};
    EXPECT_EQ(chirpz_dft(re, im, work_re, work_im, 1, 1, direction), 1);
    EXPECT_EQ(re[0], 2.5);
    EXPECT_EQ(im[0], -4.25);
    EXPECT_EQ(work_re[0], 1.0);
    EXPECT_EQ(work_im[0], 0.0);
  }
}

// m not a power of two (but long enough): code -1 from the first FFT; re/im
// hold the input times the chirp (its conjugate for the inverse), zeros from
// n on.
TEST(ChirpzEdgeTest, NonPowerOfTwoLengthLeavesThePremultipliedInput) {
  struct Row {
    int n, m;
  };
  for (const Row row : {Row{3, 6}, Row{5, 12}, Row{4, 7}}) {
    for (int direction : {1, -1}) {
      const std::vector<double> x_re = support::random_values(row.n, 70);
      const std::vector<double> x_im = support::random_values(row.n, 71);
      std::vector<double> re(row.m, 5.0), im(row.m, 5.0), work_re(row.m), work_im(row.m);
      for (int i = 0; i < row.n; ++i) {
        re[i] = x_re[i];
        im[i] = x_im[i];
      }
      EXPECT_EQ(
          chirpz_dft(re.data(), im.data(), work_re.data(), work_im.data(), row.n, row.m, direction),
          -1);
      for (int i = 0; i < row.n; ++i) {
        // The chirp exp(+-i pi i^2/n), from the reduced angle in long double.
        const long double angle = oracle::kTwoPi * ((i * i) % (2 * row.n)) / (2.0L * row.n);
        const oracle::cld chirp(cosl(angle), direction > 0 ? sinl(angle) : -sinl(angle));
        const oracle::cld want = oracle::cld(x_re[i], x_im[i]) * chirp;
        EXPECT_NEAR(re[i], static_cast<double>(want.real()), 4 * kEps) << "re[" << i << "]";
        EXPECT_NEAR(im[i], static_cast<double>(want.imag()), 4 * kEps) << "im[" << i << "]";
      }
      for (int i = row.n; i < row.m; ++i) {
        EXPECT_EQ(re[i], 0.0) << "re[" << i << "]";
        EXPECT_EQ(im[i], 0.0) << "im[" << i << "]";
      }
    }
  }
}

// A length below 1, or an m shorter than 2n - 1, would make the kernel write
// outside arrays of m doubles. Such calls are refused before anything is
// written: 1 for m < 2 as the FFT would say, -1 otherwise.
struct PreconditionRow {
  const char *name;
  int n, m;
  int rc;
};

const PreconditionRow kPreconditionRows[] = {
    {"n0", 0, 8, -1},
    {"n_negative", -3, 8, -1},
    {"m_one_short", 5, 8, -1},
    {"m_is_bound_of_n", 1000, 1024, -1},
    {"n2_m2", 2, 2, -1},
    {"m0", 1, 0, 1},
    {"m_negative", 1, -4, 1},
};

class ChirpzPreconditionTest : public testing::TestWithParam<PreconditionRow> {};

TEST_P(ChirpzPreconditionTest, RefusedWithArraysUntouched) {
  const PreconditionRow &row = GetParam();
  const size_t size = row.m > 0 ? static_cast<size_t>(row.m) : 1;
  const std::vector<double> re0 = support::random_values(size, 90);
  const std::vector<double> im0 = support::random_values(size, 91);
  const std::vector<double> w0 = support::random_values(size, 92);
  // With every option given, the call is refused alike: the rooms stay as
  // they are.
  for (bool with_options : {false, true}) {
    for (int direction : {1, -1}) {
      std::vector<double> re = re0, im = im0, work_re = w0, work_im = w0;
      std::vector<double> keep(16, 2.5), spare(16, 3.5);
      chirpz_options options;
      if (with_options) {
        options.rows = 1;
        options.keep = keep.data();
        options.keep_room = 16;
        options.spare = spare.data();
        options.spare_room = 16;
      }
      const int rc = with_options ? chirpz_dft_with(re.data(), im.data(), work_re.data(),
                                                    work_im.data(), row.n, row.m, direction,
                                                    options)
                                  : chirpz_dft(re.data(), im.data(), work_re.data(),
                                               work_im.data(), row.n, row.m, direction);
      EXPECT_EQ(rc, row.rc) << (with_options ? "with options" : "chirpz_dft");
      EXPECT_EQ(keep, std::vector<double>(16, 2.5));
      EXPECT_EQ(spare, std::vector<double>(16, 3.5));
      for (size_t i = 0; i < size; ++i) {
        ASSERT_EQ(bits(re[i]), bits(re0[i])) << "re[" << i << "]";
        ASSERT_EQ(bits(im[i]), bits(im0[i])) << "im[" << i << "]";
        ASSERT_EQ(bits(work_re[i]), bits(w0[i])) << "work_re[" << i << "]";
        ASSERT_EQ(bits(work_im[i]), bits(w0[i])) << "work_im[" << i << "]";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChirpzPreconditionTest, testing::ValuesIn(kPreconditionRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

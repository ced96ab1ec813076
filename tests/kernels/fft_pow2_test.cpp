// fft_pow2: factor lists, refusals, accuracy against the long-double DFT,
// round trip, direction handling and small cases worked by hand.
#include "kernels/fft_pow2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/dft_oracle.h"
#include "tests/support/bits.h"

namespace {

using support::bits;
using oracle::kEps;

// Accuracy bound of fft_pow2 (relative RMS against the exact DFT). Two parts:
// - 2*log2(n) ulps: rounding in the log2(n) butterfly stages (measured 0.2 to
//   0.8 ulp per stage up to n = 4096);
// - n/256 ulps: the rotation recurrence drifts about L/1000 ulps over a pass
//   of span L (rounding of c - c*v repeats with the same sign while the
//   rotation turns slowly), which dominates past a few thousand points
//   (measured 5.8*16 ulps at 2^16, 57*20 at 2^20).
// A wrong twiddle, sign or reordering costs O(1), nowhere near this.
double fft_bound(int n) {
  const double log2n = std::log2(static_cast<double>(n));
  return kEps * (2.0 * log2n + static_cast<double>(n) / 256.0);
}

// Above this length the quadratic oracle checks a fixed sample of bins, and
// fewer of them for the million points (the emulated i386 computes the
// oracle's long doubles slowly).
constexpr int kFullOracleMax = 4096;

std::vector<int> check_bins(int n, uint64_t seed) {
  if (n <= kFullOracleMax) return oracle::all_bins(n);
  return oracle::sample_bins(n, n < (1 << 20) ? 200 : 28, seed);
}

// ---------------------------------------------------------------------------
// Factor lists.

struct FactorRow {
  const char *name;
  int n;
  std::vector<int32_t> factors;  // empty: the factoring fails (returns 0)
  int32_t kt;
};

std::vector<int32_t> repeat(int32_t f, int times) { return std::vector<int32_t>(times, f); }

std::vector<int32_t> concat(std::vector<std::vector<int32_t>> parts) {
  std::vector<int32_t> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const FactorRow kFactorRows[] = {
    {"n2_centre_only", 2, {2}, 0},
    {"n4_two_radix2", 4, {2, 2}, 1},
    {"n8_square2_and_centre", 8, {2, 2, 2}, 1},
    {"n16_two_radix4", 16, {4, 4}, 1},
    {"n32", 32, {4, 2, 4}, 1},
    {"n64", 64, {4, 2, 2, 4}, 2},
    {"n128", 128, {4, 2, 2, 2, 4}, 2},
    {"n256", 256, {4, 4, 4, 4}, 2},
    {"n1024", 1024, {4, 4, 2, 2, 4, 4}, 3},
    {"n2p28", 1 << 28, concat({repeat(4, 7), repeat(4, 7)}), 7},
    {"n2p29", 1 << 29, concat({repeat(4, 7), {2}, repeat(4, 7)}), 7},
    // 16 entries: the span table needs its 17th slot for this one.
    {"n2p30", 1 << 30, concat({repeat(4, 7), {2, 2}, repeat(4, 7)}), 8},
    // Refusals: anything with an odd factor, and lengths below 1.
    {"n3", 3, {}, 0},
    {"n6", 6, {}, 0},
    {"n12", 12, {}, 0},
    {"n24_odd_factor_after_squares", 24, {}, 0},
    {"n48_odd_factor_after_16", 48, {}, 0},
    {"n1000", 1000, {}, 0},
    {"n2p30_minus_1", (1 << 30) - 1, {}, 0},
    {"n2p30_plus_2p29", (1 << 30) + (1 << 29), {}, 0},
    {"n_int_max", INT_MAX, {}, 0},
    // n = 1 has the empty list, which reads as failure; fft_pow2 refuses
    // it before factoring anyway.
    {"n1_empty", 1, {}, 0},
    // 0 is divisible by 16 forever: the 34th append is refused.
    {"n0_list_full", 0, {}, 0},
    {"n_minus_16", -16, {}, 0},
    {"n_int_min", INT_MIN, {}, 0},
};

class FftFactorTest : public testing::TestWithParam<FactorRow> {};

TEST_P(FftFactorTest, ListAndSquareCount) {
  const FactorRow &row = GetParam();
  int32_t factors[33] = {};
  int32_t kt = -1;
  const int count = fft_factor(row.n, factors, &kt);
  ASSERT_EQ(count, static_cast<int>(row.factors.size()));
  if (count == 0) return;  // a refusal: kt is not part of the answer
  EXPECT_EQ(std::vector<int32_t>(factors, factors + count), row.factors);
  EXPECT_EQ(kt, row.kt);
}

INSTANTIATE_TEST_SUITE_P(Rows, FftFactorTest, testing::ValuesIn(kFactorRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Every power of two that fits an int: a palindrome of 4s with 2s only in the
// middle, product n, count 2kt or 2kt + 1, and a span table (count + 1
// entries) that fits the record.
TEST(FftFactorTest, EveryPowerOfTwoFactorsIntoAPalindrome) {
  for (int e = 1; e <= 30; ++e) {
    const int n = 1 << e;
    int32_t factors[33] = {};
    int32_t kt = -1;
    const int count = fft_factor(n, factors, &kt);
    ASSERT_GT(count, 0) << "n = 2^" << e;
    int64_t product = 1;
    for (int j = 0; j < count; ++j) {
      product *= factors[j];
      EXPECT_EQ(factors[j], factors[count - 1 - j]) << "n = 2^" << e << " entry " << j;
      // Left half: square factors 4, the last of them possibly 2; then at
      // most one centre 2. The palindrome check covers the right half.
      if (j + 1 < kt) {
        EXPECT_EQ(factors[j], 4) << "n = 2^" << e << " entry " << j;
      }
      if (j >= kt && j < count - kt) {
        EXPECT_EQ(factors[j], 2) << "n = 2^" << e << " centre " << j;
      }
    }
    EXPECT_EQ(product, n) << "n = 2^" << e;
    EXPECT_TRUE(count == 2 * kt || count == 2 * kt + 1) << "n = 2^" << e;
    EXPECT_LE(count + 1, kFftSpanCount)
        << "n = 2^" << e;
  }
}

// ---------------------------------------------------------------------------
// Refusals leave the arrays bit for bit as they were.

struct RefusalRow {
  const char *name;
  int n;
  int rc;
};

const RefusalRow kRefusalRows[] = {
    {"n1", 1, 1},       {"n0", 0, 1},   {"n_minus_4", -4, 1}, {"n_int_min", INT_MIN, 1},
    {"n3", 3, -1},      {"n6", 6, -1},  {"n12", 12, -1},      {"n48", 48, -1},
    {"n1000", 1000, -1},
};

class FftRefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(FftRefusalTest, CodeAndArraysUntouched) {
  const RefusalRow &row = GetParam();
  const size_t size = row.n > 16 ? static_cast<size_t>(row.n) : 16;
  const std::vector<double> re0 = support::random_values(size, 11);
  const std::vector<double> im0 = support::random_values(size, 12);
  std::vector<double> re = re0, im = im0;
  std::vector<double> re2 = re0, im2 = im0;  // a second sequence
  const std::vector<double> pairs = support::random_values(2 * size, 13);
  const std::vector<double> out0 = support::random_values(2 * size, 14);
  std::vector<double> out = out0;
  for (int direction : {1, -1}) {
    EXPECT_EQ(fft_pow2(re.data(), im.data(), row.n, direction), row.rc);
    EXPECT_EQ(fft_pow2_with(re.data(), im.data(), row.n, direction, {.pairs = pairs.data()}),
              row.rc);
    EXPECT_EQ(fft_pow2_with(re.data(), im.data(), row.n, direction, {.unordered = true}), row.rc);
    EXPECT_EQ(fft_pow2_with(re.data(), im.data(), row.n, direction, {.into_pairs = out.data()}),
              row.rc);
    EXPECT_EQ(fft_pow2_with(re.data(), im.data(), row.n, direction,
                            {.unordered = true, .second = {re2.data(), im2.data()}}),
              row.rc);
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(bits(re[i]), bits(re0[i])) << "re[" << i << "] direction " << direction;
      ASSERT_EQ(bits(im[i]), bits(im0[i])) << "im[" << i << "] direction " << direction;
      ASSERT_EQ(bits(re2[i]), bits(re0[i])) << "second re[" << i << "] direction " << direction;
      ASSERT_EQ(bits(im2[i]), bits(im0[i])) << "second im[" << i << "] direction " << direction;
    }
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(bits(out[i]), bits(out0[i])) << "into_pairs[" << i << "] direction " << direction;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FftRefusalTest, testing::ValuesIn(kRefusalRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Accuracy against the long-double DFT and the round trip, every power of two
// from 2 to 2^16 in both directions, and 2^20 forward.

struct LengthRow {
  int log2n;
  int direction;
};

std::vector<LengthRow> length_rows() {
  std::vector<LengthRow> rows;
  for (int e = 1; e <= 16; ++e) {
    rows.push_back({e, +1});
    rows.push_back({e, -1});
  }
  // One large transform; 2^30 would need 16 GiB, its factor list is checked
  // above instead.
  rows.push_back({20, +1});
  return rows;
}

std::string length_row_name(const testing::TestParamInfo<LengthRow> &info) {
  return "n2p" + std::to_string(info.param.log2n) + (info.param.direction > 0 ? "_fwd" : "_inv");
}

class FftOracleTest : public testing::TestWithParam<LengthRow> {};

TEST_P(FftOracleTest, MatchesLongDoubleDft) {
  const int n = 1 << GetParam().log2n;
  const int direction = GetParam().direction;
  const uint64_t seed = static_cast<uint64_t>(100 * GetParam().log2n + direction + 1);
  const std::vector<double> re0 = support::random_values(n, seed);
  const std::vector<double> im0 = support::random_values(n, seed + 7);
  std::vector<double> re = re0, im = im0;
  ASSERT_EQ(fft_pow2(re.data(), im.data(), n, direction), 0);

  const std::vector<int> bins = check_bins(n, seed);
  const auto want = oracle::dft_bins(re0.data(), im0.data(), n, direction, bins);
  EXPECT_LE(oracle::relative_rms(re.data(), im.data(), bins, want), fft_bound(n));
}

// +1 then -1 gives n times the input; each transform contributes its error.
TEST_P(FftOracleTest, RoundTripGivesNTimesInput) {
  const int n = 1 << GetParam().log2n;
  const int direction = GetParam().direction;
  const uint64_t seed = static_cast<uint64_t>(300 * GetParam().log2n + direction + 5);
  const std::vector<double> re0 = support::random_values(n, seed);
  const std::vector<double> im0 = support::random_values(n, seed + 1);
  std::vector<double> re = re0, im = im0;
  ASSERT_EQ(fft_pow2(re.data(), im.data(), n, direction), 0);
  ASSERT_EQ(fft_pow2(re.data(), im.data(), n, -direction), 0);

  long double err = 0.0L, ref = 0.0L;
  for (int i = 0; i < n; ++i) {
    const long double wr = static_cast<long double>(n) * re0[i];
    const long double wi = static_cast<long double>(n) * im0[i];
    err += (re[i] - wr) * (re[i] - wr) + (im[i] - wi) * (im[i] - wi);
    ref += wr * wr + wi * wi;
  }
  EXPECT_LE(static_cast<double>(sqrtl(err / ref)), 2.0 * fft_bound(n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftOracleTest, testing::ValuesIn(length_rows()),
                         length_row_name);

// ---------------------------------------------------------------------------
// Direction: only its sign counts. Same machine, same input: the bits agree.

struct DirectionRow {
  const char *name;
  int direction;
  int same_as;
};

const DirectionRow kDirectionRows[] = {
    {"zero_is_forward", 0, +1},
    {"plus5_is_forward", 5, +1},
    {"int_max_is_forward", INT_MAX, +1},
    {"minus2_is_inverse", -2, -1},
    {"int_min_is_inverse", INT_MIN, -1},
};

class FftDirectionTest : public testing::TestWithParam<DirectionRow> {};

TEST_P(FftDirectionTest, SameBitsAsUnitDirection) {
  const DirectionRow &row = GetParam();
  // Lengths covering radix-2 only, radix-4 only, and mixed lists.
  for (int n : {2, 4, 8, 16, 32, 64, 128, 1024, 8192}) {
    const std::vector<double> re0 = support::random_values(n, 40 + n);
    const std::vector<double> im0 = support::random_values(n, 41 + n);
    std::vector<double> re_a = re0, im_a = im0, re_b = re0, im_b = im0;
    ASSERT_EQ(fft_pow2(re_a.data(), im_a.data(), n, row.direction), 0);
    ASSERT_EQ(fft_pow2(re_b.data(), im_b.data(), n, row.same_as), 0);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(bits(re_a[i]), bits(re_b[i])) << "n = " << n << ", re[" << i << "]";
      ASSERT_EQ(bits(im_a[i]), bits(im_b[i])) << "n = " << n << ", im[" << i << "]";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FftDirectionTest, testing::ValuesIn(kDirectionRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Small cases worked by hand.

// n = 2 is one butterfly without rotation and without reordering: (a, b)
// becomes (a + b, a - b) in both arrays, exactly, in both directions.
TEST(FftHandTest, LengthTwoIsOneButterfly) {
  const double a_re = 0.375, b_re = -1.25, a_im = 3.0, b_im = 0.5;
  for (int direction : {1, -1}) {
    double re[2] = {a_re, b_re};
    double im[2] = {a_im, b_im};
    ASSERT_EQ(fft_pow2(re, im, 2, direction), 0);
    EXPECT_EQ(re[0], a_re + b_re);
    EXPECT_EQ(re[1], a_re - b_re);
    EXPECT_EQ(im[0], a_im + b_im);
    EXPECT_EQ(im[1], a_im - b_im);
  }
}

// An impulse at index 0 only ever meets offset 0 of a pass, where nothing is
// rotated: every bin is exactly 1 + 0i.
TEST(FftHandTest, ImpulseAtZeroGivesExactOnes) {
  for (int e = 1; e <= 12; ++e) {
    const int n = 1 << e;
    for (int direction : {1, -1}) {
      std::vector<double> re(n, 0.0), im(n, 0.0);
      re[0] = 1.0;
      ASSERT_EQ(fft_pow2(re.data(), im.data(), n, direction), 0);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(re[k], 1.0) << "n = " << n << ", k = " << k;
        ASSERT_TRUE(support::is_zero_bits(im[k])) << "n = " << n << ", k = " << k;
      }
    }
  }
}

// An impulse at index 1 gives exp(+-2 pi i k/n) at bin k: the sign of the
// exponent and the order of the bins in one picture.
TEST(FftHandTest, ImpulseAtOneGivesTheUnitRoots) {
  for (int e = 1; e <= 12; ++e) {
    const int n = 1 << e;
    for (int direction : {1, -1}) {
      std::vector<double> re(n, 0.0), im(n, 0.0);
      re[1] = 1.0;
      ASSERT_EQ(fft_pow2(re.data(), im.data(), n, direction), 0);
      for (int k = 0; k < n; ++k) {
        const oracle::cld w = oracle::unit_root(n, direction, k);
        ASSERT_NEAR(re[k], static_cast<double>(w.real()), fft_bound(n)) << "n = " << n << ", k = " << k;
        ASSERT_NEAR(im[k], static_cast<double>(w.imag()), fft_bound(n)) << "n = " << n << ", k = " << k;
      }
    }
  }
}

// n = 4, x = (1, 2, 3, 4): X = (10, -2 -+ 2i, -2, -2 +- 2i) with the upper
// signs for the forward direction (exponent +). The rotation of offset 1 is
// cos(pi/2) from the recurrence, within an ulp of 0, hence the tolerance.
TEST(FftHandTest, LengthFourByHand) {
  struct Row {
    int direction;
    double re[4], im[4];
  };
  const Row rows[] = {
      {+1, {10, -2, -2, -2}, {0, -2, 0, 2}},
      {-1, {10, -2, -2, -2}, {0, 2, 0, -2}},
  };
  for (const Row &row : rows) {
    double re[4] = {1, 2, 3, 4};
    double im[4] = {0, 0, 0, 0};
    ASSERT_EQ(fft_pow2(re, im, 4, row.direction), 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(re[k], row.re[k], 8 * kEps) << "direction " << row.direction << ", k = " << k;
      EXPECT_NEAR(im[k], row.im[k], 8 * kEps) << "direction " << row.direction << ", k = " << k;
    }
  }
}

}  // namespace

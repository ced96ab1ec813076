// The magnitude column at the ends of the doubles: finite wherever its true
// value is (worked here in long double), inf with a sentence where the true
// value itself is beyond the largest double, and the same bits as the plain
// formula wherever that formula stays finite and nonzero.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "kelhost/spectrum_rows.h"

namespace {

using kelhost::RowRules;
using kelhost::Scale;

struct LimitRow {
  const char *name;
  std::size_t n;
  std::size_t k;      // the row looked at; the others are zero
  double re, im;      // X[k]
  double window_sum;  // 0: n
};

void PrintTo(const LimitRow &r, std::ostream *os) { *os << r.name; }

const LimitRow kRows[] = {
    // 3.5e307 3.5e307 -3.5e307 -3.5e307: amplitude 4.9e307, once printed as inf.
    {"AmplitudeOfFourValues", 4, 1, 7e307, 7e307, 0},
    // 1e160 -1e160: the Nyquist row 2e160, power 1e320, once 3200 dB printed as inf.
    {"PowerDbOfTwoValues", 2, 1, 2e160, 0, 0},
    {"LargestBothPartsInside", 8, 1, DBL_MAX, DBL_MAX, 0},
    {"LargestAtDc", 2, 0, DBL_MAX, 0, 0},
    {"LargestNegativeAtNyquist", 4, 2, -DBL_MAX, 0, 0},
    {"LargeUnderAWindowSum", 8, 2, 1e308, -1e308, 3.5},
    {"LargeUnderAWindowSumBelowOne", 16, 3, 1e300, 1e300, 0.25},
    {"PowerBeyondAmplitudeNot", 16, 3, 1e200, 1e200, 0},
    {"AmplitudeBeyondUnderAWindowSum", 8, 1, DBL_MAX, DBL_MAX, 1.5},
    {"AmplitudeBeyondAtDcUnderAWindowSumBelowOne", 8, 0, 1e308, 1e308, 0.5},
    {"SmallestSubnormal", 4, 1, 0x1p-1074, 0, 0},
    {"SubnormalBothParts", 6, 2, -0x1p-1060, 0x1p-1070, 0},
    {"PowerUnderflows", 4, 1, 1e-170, -1e-171, 0},
    {"PowerOfTheSmallestNormal", 2, 0, DBL_MIN, 0, 0},
    {"Zero", 4, 1, 0, 0, 0},
    {"NegativeZeroAtDc", 4, 0, -0.0, 0, 0},
    {"OrdinaryInside", 10, 2, 3, -4, 0},
    {"OrdinaryUnderAWindowSum", 64, 8, 48, 0.25, 31.5},
};

// The true column value and its dB, from long double (whose range holds
// every square of a double).
struct Truth {
  long double value;
  long double db;
};

Truth truth(const LimitRow &r, Scale scale) {
  const long double magnitude = std::hypot(static_cast<long double>(r.re), static_cast<long double>(r.im));
  const long double sum = r.window_sum > 0 ? r.window_sum : static_cast<long double>(r.n);
  const bool edge = r.k == 0 || 2 * r.k == r.n;
  long double amplitude = magnitude;
  if (scale != Scale::kRaw) amplitude = magnitude * (edge ? 1 : 2) / sum;
  const long double value = scale == Scale::kPower ? amplitude * amplitude : amplitude;
  long double db = 20 * std::log10(amplitude);
  if (db < kelhost::kDbFloor) db = kelhost::kDbFloor;  // also an exact zero's -inf
  return {value, db};
}

// The column as it was always formed, in doubles.
double plain(const LimitRow &r, Scale scale, bool db) {
  const double sum = r.window_sum > 0 ? r.window_sum : static_cast<double>(r.n);
  const bool edge = r.k == 0 || 2 * r.k == r.n;
  double magnitude = std::hypot(r.re, r.im);
  if (scale != Scale::kRaw) magnitude = magnitude * (edge ? 1.0 : 2.0) / sum;
  const double value = scale == Scale::kPower ? magnitude * magnitude : magnitude;
  return db ? (scale == Scale::kPower ? 10.0 : 20.0) * std::log10(value) : value;
}

class SpectrumRowLimits : public ::testing::TestWithParam<LimitRow> {};

TEST_P(SpectrumRowLimits, FiniteWhereTheTrueValueIsAndOtherwiseSaid) {
  const LimitRow &r = GetParam();
  std::vector<double> spectrum(2 * (r.n / 2 + 1), 0.0);
  spectrum[2 * r.k] = r.re;
  spectrum[2 * r.k + 1] = r.im;
  for (const Scale scale : {Scale::kRaw, Scale::kAmplitude, Scale::kPower}) {
    for (const bool db : {false, true}) {
      RowRules rules;
      rules.scale = scale;
      rules.db = db;
      rules.window_sum = r.window_sum;
      const std::string column(kelhost::row_names(rules)[3]);
      SCOPED_TRACE(column);
      std::string beyond = "left from before";
      const std::vector<double> table = kelhost::spectrum_rows(spectrum, r.n, rules, &beyond);
      ASSERT_EQ(table.size(), 5 * (r.n / 2 + 1));
      const double got = table[5 * r.k + 3];
      const Truth want = truth(r, scale);
      if (db) {
        EXPECT_TRUE(beyond.empty()) << beyond;
        ASSERT_TRUE(std::isfinite(got)) << got;
        EXPECT_NEAR(got, static_cast<double>(want.db), 1e-13 * std::fabs(static_cast<double>(want.db)));
      } else if (want.value > DBL_MAX) {
        EXPECT_EQ(got, INFINITY);
        EXPECT_NE(beyond.find("the " + column + " column of row " + std::to_string(r.k) + " is beyond"),
                  std::string::npos)
            << beyond;
        EXPECT_NE(beyond.find("--db"), std::string::npos) << beyond;
      } else {
        EXPECT_TRUE(beyond.empty()) << beyond;
        ASSERT_TRUE(std::isfinite(got)) << got;
        // Two roundings for the power (the amplitude's and the square's),
        // and the half step of the subnormals.
        const long double error = std::fabs(static_cast<long double>(got) - want.value);
        EXPECT_LE(error, 4 * DBL_EPSILON * want.value + 0x1p-1075L) << got << " against " << static_cast<double>(want.value);
      }
      const double before = plain(r, scale, db);
      if (std::isfinite(before) && before != 0 && !(db && before < kelhost::kDbFloor)) {
        EXPECT_EQ(got, before) << "the plain formula's bits where it stays finite";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SpectrumRowLimits, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Rows of infinite or NaN parts are not overflow: they print what the
// arithmetic gives, and no sentence is made.
TEST(SpectrumRowLimits, NonFiniteSpectrumIsNoOverflow) {
  RowRules rules;
  rules.scale = Scale::kPower;
  std::string beyond;
  const std::vector<double> table = kelhost::spectrum_rows(std::vector<double>{INFINITY, 0, NAN, 0}, 2, rules, &beyond);
  EXPECT_EQ(table[3], INFINITY);
  EXPECT_TRUE(std::isnan(table[8]));
  EXPECT_TRUE(beyond.empty()) << beyond;
}

// The first row beyond is the one named.
TEST(SpectrumRowLimits, NamesTheFirstRowBeyond) {
  RowRules rules;
  rules.scale = Scale::kPower;
  std::string beyond;
  const std::vector<double> spectrum = {1, 0, 2, 0, 1e300, 0, 1e300, 0, 1, 0};
  (void)kelhost::spectrum_rows(spectrum, 8, rules, &beyond);
  EXPECT_EQ(beyond.rfind("the power column of row 2 is beyond the largest double (power in decibels: ", 0), 0u)
      << beyond;
}

}  // namespace

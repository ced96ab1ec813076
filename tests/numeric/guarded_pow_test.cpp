// guarded_pow, guarded_log and the integer helpers, against a host context of
// the test's own whose host record carries a distinctive error value.
#include "numeric/guarded_pow.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "host/host_abi.h"
#include "host/host_context.h"

namespace {

// SetUp copies this value into the host record; every row with a nonzero code expects exactly its
// bits as the result.
constexpr double kErrorValue = -31415.25;  // what the host hands back on failure
constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing bit patterns tells +0.0 from -0.0, which EXPECT_EQ on doubles would treat as equal, so
// the rows that promise +0.0 are really checked.
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A host context with just the host record that guarded_pow reads.
class HostRecord : public ::testing::Test {
 protected:
  // Writes the error value at its offset in the record, then stores the record's address in the
  // context's host-record word before installing the context, so guarded_pow finds the value
  // through the context.
  void SetUp() override {
    std::memcpy(record_ + KELI_HOST_ERROR_VALUE, &kErrorValue, sizeof kErrorValue);
    context_[KELI_CTX_HOST_RECORD] = reinterpret_cast<intptr_t>(record_);
    set_host_context(context_);
  }
  // Uninstalls the context so nothing reads this fixture's arrays once the test object is gone.
  void TearDown() override { set_host_context(nullptr); }
  // Sized to end just past the 8-byte double at KELI_HOST_ERROR_VALUE; the rest stays zero.
  alignas(8) unsigned char record_[KELI_HOST_ERROR_VALUE + 8] = {};
  intptr_t context_[KELI_CTX_WORDS] = {};
};

struct PowCase {
  double x, y;
  int code;
  double expected;  // kErrorValue where the code is nonzero
  const char *why;
};

// Rows sit on the boundaries their strings name: 2^103 is the last power by squaring and 2^104 the
// first through the power routine, 2^1023 fits while 2^1024 overflows, and base -2 overflows at
// exponent 2147483646 but is refused as negative at 2147483647.
const PowCase kPowCases[] = {
    {0.0, 2.0, kPowOk, 0.0, "zero base, positive exponent"},
    {-0.0, 2.0, kPowOk, 0.0, "negative zero base gives +0.0"},
    {0.0, 0.0, kPowZero, kErrorValue, "0^0 is refused"},
    {0.0, -1.0, kPowZero, kErrorValue, "zero base, negative exponent"},
    {3.0, 1.0, kPowOk, 3.0, "exponent 1"},
    {3.0, 0.0, kPowOk, 1.0, "exponent 0"},
    {-3.0, 0.0, kPowOk, 1.0, "exponent 0, negative base"},
    {-3.0, 1.0, kPowOk, -3.0, "exponent 1, negative base"},
    {-3.0, 0.5, kPowNegative, kErrorValue, "negative base, fractional exponent"},
    {-3.0, 2.0, kPowOk, 9.0, "even power of a negative base"},
    {-3.0, 3.0, kPowOk, -27.0, "odd power of a negative base"},
    {-3.0, -3.0, kPowOk, -1.0 / 27.0, "negative odd power of a negative base"},
    {-2.0, 2147483647.0, kPowNegative, kErrorValue, "integer, but not below 2^31 - 1"},
    {-2.0, 1e10, kPowNegative, kErrorValue, "integer far beyond the int range"},
    {-2.0, 2147483646.0, kPowOverflow, kErrorValue, "largest integer exponent overflows"},
    {1.0, 1e300, kPowOk, 1.0, "unit base"},
    {-1.0, 3.0, kPowOk, -1.0, "minus one, odd exponent"},
    {-1.0, 4.0, kPowOk, 1.0, "minus one, even exponent"},
    {-1.0, 0.5, kPowNegative, kErrorValue, "minus one, fractional exponent"},
    {2.0, 1e155, kPowOverflow, kErrorValue, "huge exponent, base above 1"},
    {0.5, 1e155, kPowOk, 0.0, "huge exponent, base below 1"},
    {0.5, -1e155, kPowOverflow, kErrorValue, "huge negative exponent, base below 1"},
    {2.0, -1e155, kPowOk, 0.0, "huge negative exponent, base above 1"},
    {2.0, 1024.0, kPowOverflow, kErrorValue, "2^1024 does not fit"},
    {2.0, 1023.0, kPowOk, 0x1p1023, "2^1023 through the power routine"},
    {2.0, 10.0, kPowOk, 1024.0, "square-and-multiply"},
    {2.0, -10.0, kPowOk, 1.0 / 1024.0, "square-and-multiply, reciprocal"},
    {2.0, 103.0, kPowOk, 0x1p103, "last power by squaring"},
    {2.0, 104.0, kPowOk, 0x1p104, "first power through the power routine"},
    {10.0, -400.0, kPowOk, 0.0, "underflow gives +0.0"},
    {2.0, -1074.0, kPowOk, 0.0, "even a subnormal result gives +0.0"},
    {-2.0, -1075.0, kPowOk, 0.0, "underflow of a negative base gives +0.0"},
    {kInf, 2.0, kPowOverflow, kErrorValue, "infinite base overflows"},
    {kInf, -2.0, kPowOk, 0.0, "infinite base, negative exponent"},
    {9.0, 0.5, kPowOk, 3.0, "fractional exponent"},
};

class GuardedPowTable : public HostRecord, public ::testing::WithParamInterface<PowCase> {};

TEST_P(GuardedPowTable, CodeAndValue) {
  const PowCase &c = GetParam();
  // Preset to -7 so the check shows that guarded_pow stored a code rather than leaving the initial
  // value.
  int err = -7;
  const double r = guarded_pow(c.x, c.y, &err);
  EXPECT_EQ(err, c.code) << c.why;
  EXPECT_EQ(bits(r), bits(c.expected)) << c.why << ": got " << r << ", expected " << c.expected;
}

// Names instances row0, row1, ... by index, because the why strings hold spaces and punctuation
// that gtest test names cannot carry.
INSTANTIATE_TEST_SUITE_P(Cases, GuardedPowTable, ::testing::ValuesIn(kPowCases),
                         [](const auto &info) { return "row" + std::to_string(info.index); });

// The transform entries form their power-of-two bound through these calls.
TEST_F(HostRecord, PowersOfTwoUsedByTheBoundAreExact) {
  // Exponents 1 through 30 cover the powers the bound needs for lengths up to 2^30; each must
  // equal ldexp(1, k) exactly.
  for (int k = 1; k <= 30; ++k) {
    int err = -1;
    const double p = guarded_pow(2.0, k, &err);
    EXPECT_EQ(err, kPowOk) << k;
    EXPECT_EQ(p, std::ldexp(1.0, k)) << k;
  }
}

// The record is changed between two failing calls, so the second result shows the value is read at
// each call and not kept from the first.
TEST_F(HostRecord, FailureReadsTheHostErrorValueAtEachCall) {
  int err = 0;
  EXPECT_EQ(guarded_pow(0.0, 0.0, &err), kErrorValue);
  const double other = 8.5;
  std::memcpy(record_ + KELI_HOST_ERROR_VALUE, &other, sizeof other);
  EXPECT_EQ(guarded_pow(0.0, 0.0, &err), other);
}

TEST(GuardedLog, PositiveArguments) {
  // log(1) must be +0.0 bit for bit, not -0.0.
  EXPECT_EQ(bits(guarded_log(1.0)), bits(0.0));
  EXPECT_EQ(guarded_log(std::exp(1.0)), std::log(std::exp(1.0)));
  EXPECT_EQ(guarded_log(1000.0), std::log(1000.0));
}

TEST(GuardedLog, DomainFailureRaisesOverflowAndReturnsTheAgreedNaN) {
  const double bad[] = {0.0, -0.0, -1.0, -kInf, std::numeric_limits<double>::quiet_NaN()};
  for (double x : bad) {
    // Flags are cleared first so an overflow raised earlier cannot make fetestexcept pass for this
    // argument.
    std::feclearexcept(FE_ALL_EXCEPT);
    const double r = guarded_log(x);
    EXPECT_TRUE(std::isnan(r)) << x;
    // Each failure must give this one NaN bit pattern; std::isnan alone would accept any NaN.
    EXPECT_EQ(bits(r), 0xFFFFD10000000000u) << x;
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW)) << x;
  }
}

// Both argument orders and an equal pair are tried, so neither helper may depend on which argument
// comes first.
TEST(IntHelpers, LargerAndSmaller) {
  EXPECT_EQ(max_int(3, -7), 3);
  EXPECT_EQ(min_int(3, -7), -7);
  EXPECT_EQ(max_int(-7, 3), 3);
  EXPECT_EQ(min_int(-7, 3), -7);
  EXPECT_EQ(max_int(5, 5), 5);
  EXPECT_EQ(min_int(5, 5), 5);
}

}  // namespace

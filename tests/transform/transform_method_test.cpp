// The power-of-two bound and the method table shared by "FFT" and "IFFT".
#include "transform/transform_method.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

int64_t smallest_power_not_below(int64_t n) {
  int64_t p = 1;
  while (p < n) p *= 2;
  return p;
}

TEST(Pow2Bound, EveryLengthUpTo2To20) {
  for (int n = 2; n <= (1 << 20); ++n) {
    int32_t bound = -1;
    ASSERT_EQ(pow2_bound(n, &bound), 0) << n;
    ASSERT_EQ(bound, smallest_power_not_below(n)) << n;
  }
}

TEST(Pow2Bound, AroundEveryPowerOfTwoUpTo2To30) {
  for (int k = 1; k <= 30; ++k) {
    const int64_t p = int64_t{1} << k;
    for (int64_t n : {p - 1, p, p + 1}) {
      if (n < 2 || n > kMaxTransformLength) continue;
      int32_t bound = -1;
      ASSERT_EQ(pow2_bound(static_cast<int>(n), &bound), 0) << n;
      EXPECT_EQ(bound, smallest_power_not_below(n)) << n;
    }
  }
}

// plan_transform takes the bound from the integers up to
// kIntegerBoundLimit and at every power of two: there it must be the one
// pow2_bound forms, length by length.
TEST(Pow2Bound, PlanTakesTheSameBoundWhereItSkipsTheLogarithm) {
  std::vector<int64_t> lengths;
  for (int64_t n = 2; n <= kIntegerBoundLimit; ++n) lengths.push_back(n);
  for (int k = 1; k <= 30; ++k) lengths.push_back(int64_t{1} << k);
  for (const int64_t n : lengths) {
    int32_t formed = -1;
    ASSERT_EQ(pow2_bound(static_cast<int>(n), &formed), 0) << n;
    transform_plan plan{};
    if (plan_transform(static_cast<int>(n), &plan) != kPlanOk) {
      ASSERT_GT(n, int64_t{1} << 27) << "refused";  // powers of two past the block limit
      continue;
    }
    ASSERT_EQ(plan.bound, formed) << n;
  }
}

struct PlanCase {
  int n;
  transform_method method;
  int32_t bound;
  int32_t byte_count;
};

// The method boundaries with the scratch bytes the host is asked for.
const PlanCase kPlans[] = {
    {2, kMethodPow2, 2, 32},       // L = 1: the length-1 transform
    {3, kMethodDirect, 4, 32},
    {4, kMethodPow2, 4, 48},
    {6, kMethodEven, 8, 256},
    {8, kMethodPow2, 8, 80},
    {98, kMethodEven, 128, 4096},
    {99, kMethodDirect, 128, 800},
    {100, kMethodEven, 128, 4096},
    {101, kMethodOdd, 128, 8192},
    {102, kMethodEven, 128, 4096},
    {127, kMethodOdd, 128, 8192},
    {128, kMethodPow2, 128, 1040},
    {129, kMethodOdd, 256, 16384},
    {1000, kMethodEven, 1024, 32768},
    {(1 << 27), kMethodPow2, (1 << 27), (1 << 30) + 16},          // largest power of two
    {(1 << 25), kMethodPow2, (1 << 25), (1 << 28) + 16},
    {(1 << 25) - 2, kMethodEven, (1 << 25), (1 << 30)},           // largest even block
    {(1 << 24) - 1, kMethodOdd, (1 << 24), (1 << 30)},            // largest odd block
};

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, MethodBoundAndScratch) {
  const PlanCase &c = GetParam();
  transform_plan plan{};
  ASSERT_EQ(plan_transform(c.n, &plan), kPlanOk);
  EXPECT_EQ(plan.method, c.method);
  EXPECT_EQ(plan.bound, c.bound);
  EXPECT_EQ(plan.byte_count, c.byte_count);
  EXPECT_EQ(int64_t{plan.arrays} * plan.array_length * 8, plan.byte_count);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Plan, ::testing::ValuesIn(kPlans),
                         [](const auto &info) { return "n" + std::to_string(info.param.n); });

// Lengths whose 32-bit byte count would wrap (some to small positive counts)
// are refused instead of handed to the host.
TEST(Plan, RefusesWhatTheByteCountCannotHold) {
  const int too_long[] = {
      1 << 28,            // power of two: 2^31 + 16 bytes
      1 << 30,            // the longest bound there is
      (1 << 25) + 2,      // even: E = 2^26, 2^31 bytes
      (1 << 24) + 1,      // odd: E = 2^25, 2^31 bytes
      (1 << 26) + 1,      // odd: a 32-bit count would wrap to 0
      (1 << 27) + 2,      // even: would wrap to 0 as well
      (1 << 30) + 1,      // no int32 bound exists
      INT32_MAX,
  };
  for (int n : too_long) {
    transform_plan plan{};
    EXPECT_EQ(plan_transform(n, &plan), kPlanTooLong) << n;
  }
}

}  // namespace

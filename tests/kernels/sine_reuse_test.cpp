// A library sine is taken once per argument: where fft_pow2's plan, its
// first-pass record or the split step reuse a sine taken before, the step
// values must be the bits that taking it again gives. Every power of two
// from 2 to 2^30, both directions: a sine reused across a radix-4 pass, or
// from the other direction, or from another length changes bits here.
#include "kernels/fft_plan.h"
#include "kernels/fft_pow2.h"
#include "kernels/split_rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/constants.h"
#include "tests/support/bits.h"

namespace {

using support::bits;

// Every length a transform takes.
std::vector<int> lengths() {
  std::vector<int> out;
  for (int e = 1; e <= 30; ++e) out.push_back(1 << e);
  return out;
}

// A pass's step values with both sines taken on their own arguments, as
// the straightforward kernel takes them: theta = angle / L, v = 2 sin^2
// theta, w = sin(2 theta).
struct Steps {
  double v, w;
};
Steps taken_alone(double angle, double L) {
  const double theta = angle / L;
  const double s = std::sin(theta);
  return {s * (s + s), std::sin(theta + theta)};
}

struct PlanRow {
  const char *name;
  int direction;
  bool split_sine;  // pass 0's sine handed over from the split of 2n points
};

const PlanRow kPlanRows[] = {
    {"forward", 1, false},
    {"inverse", -1, false},
    {"forward_pass0_from_the_split", 1, true},
};

class SineReusePlanTest : public testing::TestWithParam<PlanRow> {};

// Each pass's v and w (those after a radix-2 pass from its w) against both
// sines taken alone; a pass on groups of f points has none (0).
TEST_P(SineReusePlanTest, StepsAsTakenAlone) {
  const PlanRow &row = GetParam();
  const double angle = row.direction < 0 ? -kPi : kPi;
  int reused = 0;  // passes that follow a radix-2 pass with steps
  for (int n : lengths()) {
    pow2::pass_plan plan;
    ASSERT_EQ(pow2::plan_lengths(n, &plan), pow2::kOk) << "n = " << n;
    const split_steps split = split_steps_for(n);
    pow2::plan_steps(row.direction, true, nullptr, &plan, row.split_sine ? &split.w : nullptr);
    for (int p = 0; p < plan.count; ++p) {
      const int L = plan.length[p];
      const Steps want = L > plan.factor[p] ? taken_alone(angle, L) : Steps{0.0, 0.0};
      EXPECT_EQ(bits(plan.v[p]), bits(want.v)) << "n = " << n << ", pass " << p;
      EXPECT_EQ(bits(plan.w[p]), bits(want.w)) << "n = " << n << ", pass " << p;
      if (p > 0 && plan.factor[p - 1] == 2 && L > plan.factor[p]) ++reused;
    }
  }
  // The centre 2 of the longer lengths is followed by a pass with steps:
  // the table runs the reuse, not only lengths without it.
  EXPECT_GT(reused, 20);
}

INSTANTIATE_TEST_SUITE_P(Rows, SineReusePlanTest, testing::ValuesIn(kPlanRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The first pass's record keeps the sine its steps were made from, and the
// split of the same length takes it as its w: both as taken alone.
TEST(SineReuseFirstPassTest, RecordAndSplitAsTakenAlone) {
  double table[16];
  for (int n : lengths()) {
    fft_first_rotations first;
    fft_first_rotations_begin(&first, n, table, 16);
    if (first.count == 0) {
      // Lengths without a vector first pass take no sine at all.
      EXPECT_EQ(bits(first.sine), bits(0.0)) << "n = " << n;
      continue;
    }
    const Steps pass0 = taken_alone(kPi, n);
    EXPECT_EQ(bits(first.sine), bits(std::sin(kPi / static_cast<double>(n)))) << "n = " << n;
    EXPECT_EQ(bits(first.v), bits(pass0.v)) << "n = " << n;
    EXPECT_EQ(bits(first.w), bits(pass0.w)) << "n = " << n;

    const double dn = static_cast<double>(n);
    const Steps split_alone = taken_alone(kPi, dn + dn);
    const split_steps given = split_steps_for(n, &first.sine);
    // The split groups its versine as g*g + g*g, not g*(g + g).
    const double g = std::sin(kPi / (dn + dn));
    EXPECT_EQ(bits(given.v), bits(g * g + g * g)) << "n = " << n;
    EXPECT_EQ(bits(given.w), bits(split_alone.w)) << "n = " << n;
    const split_steps own = split_steps_for(n);
    EXPECT_EQ(bits(given.v), bits(own.v)) << "n = " << n;
    EXPECT_EQ(bits(given.w), bits(own.w)) << "n = " << n;
  }
}

}  // namespace

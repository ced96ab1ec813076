// unit_scale: the correction's shortcut is taken exactly where the division
// would have scaled by 1.0, at both ends of the range and through every
// double near them; and both ways of taking the correction give the same
// rotations, step for step, along the recurrences of fft_pow2's passes and
// of the split.
#include "kernels/unit_scale.h"
#include "kernels/first_rotations.h"
#include "kernels/split_rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/constants.h"
#include "tests/support/bits.h"

namespace {

using support::bits;

// The factor the division gives, as the recurrences compute it.
double divided_scale(double q) { return 0.5 / q + 0.5; }

// x moved by `ulps` representable doubles (down for negative ulps).
double ulps_from(double x, int ulps) {
  for (; ulps > 0; --ulps) x = std::nextafter(x, 2.0);
  for (; ulps < 0; ++ulps) x = std::nextafter(x, 0.0);
  return x;
}

// Doubles on either side of each end that the sweep visits one by one.
constexpr int kSweepUlps = 8192;

struct EdgeRow {
  const char *name;
  double edge;  // derived here from 1.0, not from the header's constant
};

class UnitScaleEdgeTest : public testing::TestWithParam<EdgeRow> {};

// Every double within kSweepUlps of the end: the predicate says "one"
// exactly where the division's factor is 1.0; and where it is, the scaled
// value is the unscaled one bit for bit (so skipping the product keeps the
// bits), while just outside the range it is not 1.0.
TEST_P(UnitScaleEdgeTest, PredicateMatchesTheDivisionAroundTheEnd) {
  const EdgeRow &row = GetParam();
  int inside = 0, outside = 0;
  double q = ulps_from(row.edge, -kSweepUlps);
  for (int k = -kSweepUlps; k <= kSweepUlps; ++k, q = std::nextafter(q, 2.0)) {
    const double r = divided_scale(q);
    ASSERT_EQ(unit_scale_is_one(q), r == 1.0) << row.name << ": q " << q << " (" << k << " ulps)";
    if (r == 1.0) {
      ++inside;
      const double cp = 0.6 * q, sp = -0.8 * q;
      ASSERT_EQ(bits(cp * r), bits(cp));
      ASSERT_EQ(bits(sp * r), bits(sp));
    } else {
      ++outside;
    }
  }
  // The sweep straddles the end: both answers occur.
  EXPECT_GT(inside, 0) << row.name;
  EXPECT_GT(outside, 0) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UnitScaleEdgeTest,
    testing::Values(EdgeRow{"two_ulps_below_one", std::nextafter(std::nextafter(1.0, 0.0), 0.0)},
                    EdgeRow{"one", 1.0}),
    [](const testing::TestParamInfo<EdgeRow> &info) { return std::string(info.param.name); });

// The exact ends, each named: the lowest and highest q that the shortcut
// takes, and their neighbours outside, which it must not take.
TEST(UnitScale, EndsAreExact) {
  const double low = std::nextafter(std::nextafter(1.0, 0.0), 0.0);
  EXPECT_EQ(divided_scale(low), 1.0);
  EXPECT_TRUE(unit_scale_is_one(low));
  EXPECT_NE(divided_scale(std::nextafter(low, 0.0)), 1.0);
  EXPECT_FALSE(unit_scale_is_one(std::nextafter(low, 0.0)));
  EXPECT_EQ(divided_scale(1.0), 1.0);
  EXPECT_TRUE(unit_scale_is_one(1.0));
  EXPECT_NE(divided_scale(std::nextafter(1.0, 2.0)), 1.0);
  EXPECT_FALSE(unit_scale_is_one(std::nextafter(1.0, 2.0)));
}

// Far from the circle, and values that are not numbers: the division is
// taken, and both ways agree (the shortcut never swallows an infinity or a
// NaN, nor a rotation that has drifted).
TEST(UnitScale, BothWaysAgreeOffTheCircle) {
  const double values[] = {0.0, -0.0, 1e-300, 0.5, 0.9999, 1.0001, 2.0, 1e300,
                           INFINITY, -INFINITY, NAN};
  for (double cp : values) {
    for (double sp : values) {
      double c1, s1, c2, s2;
      unit_scale<Scale::divide>(cp, sp, &c1, &s1);
      unit_scale<Scale::skip_unit>(cp, sp, &c2, &s2);
      const double r = divided_scale(cp * cp + sp * sp);
      EXPECT_EQ(bits(c1), bits(cp * r)) << cp << " " << sp;
      EXPECT_EQ(bits(c2), bits(c1)) << cp << " " << sp;
      EXPECT_EQ(bits(s2), bits(s1)) << cp << " " << sp;
    }
  }
}

// Rotations whose magnitude is 1 give or take a few ulps, at angles all
// round the circle: the two ways give the same bits, and both branches of
// the shortcut are taken.
TEST(UnitScale, BothWaysAgreeNearTheCircle) {
  int skipped = 0, divided = 0;
  for (int a = 0; a < 720; ++a) {
    const double angle = kPi * static_cast<double>(a) / 360.0 + 1e-3;
    for (int k = -24; k <= 24; ++k) {
      const double m = ulps_from(1.0, k);
      const double cp = m * std::cos(angle), sp = m * std::sin(angle);
      double c1, s1, c2, s2;
      unit_scale<Scale::divide>(cp, sp, &c1, &s1);
      unit_scale<Scale::skip_unit>(cp, sp, &c2, &s2);
      ASSERT_EQ(bits(c2), bits(c1)) << "angle " << angle << " magnitude " << k << " ulps";
      ASSERT_EQ(bits(s2), bits(s1)) << "angle " << angle << " magnitude " << k << " ulps";
      (unit_scale_is_one(cp * cp + sp * sp) ? skipped : divided) += 1;
    }
  }
  EXPECT_GT(skipped, 0);
  EXPECT_GT(divided, 0);
}

// The recurrences themselves, as the kernels run them: fft_rotate with the
// step of a pass on groups of L points (either direction), split_turn with
// the split's step for n index pairs (either direction), each advanced the
// number of steps its kernel takes, both ways side by side and compared at
// every step.
struct RecurrenceRow {
  const char *name;
  int length;  // L for fft_rotate, n for split_turn
  int direction;
};

class UnitScaleRecurrenceTest : public testing::TestWithParam<RecurrenceRow> {};

TEST_P(UnitScaleRecurrenceTest, PassRecurrenceSameBitsBothWays) {
  const RecurrenceRow &row = GetParam();
  // As fft_pow2 forms a pass's step: theta = +-pi/L.
  const double theta = (row.direction < 0 ? -kPi : kPi) / static_cast<double>(row.length);
  const double g = std::sin(theta);
  const double v = g * (g + g), w = std::sin(theta + theta);
  double c1 = 1.0, s1 = 0.0, c2 = 1.0, s2 = 0.0;
  int skipped = 0;
  for (int m = 0; m < row.length / 4; ++m) {
    const double cp = (c1 - c1 * v) - s1 * w, sp = (s1 - s1 * v) + c1 * w;
    skipped += unit_scale_is_one(cp * cp + sp * sp) ? 1 : 0;
    fft_rotate<Scale::divide>(&c1, &s1, v, w);
    fft_rotate<Scale::skip_unit>(&c2, &s2, v, w);
    ASSERT_EQ(bits(c2), bits(c1)) << row.name << " step " << m;
    ASSERT_EQ(bits(s2), bits(s1)) << row.name << " step " << m;
  }
  if (row.length >= 64) {
    EXPECT_GT(skipped, 0) << row.name;
    EXPECT_LT(skipped, row.length / 4) << row.name;
  }
}

TEST_P(UnitScaleRecurrenceTest, SplitRecurrenceSameBitsBothWays) {
  const RecurrenceRow &row = GetParam();
  const split_steps st = split_steps_for(row.length);
  const double v = st.v, w = row.direction < 0 ? -st.w : st.w;
  const double start = row.direction < 0 ? -1.0 : 1.0;
  double c1 = start, s1 = 0.0, c2 = start, s2 = 0.0;
  std::vector<double> table(2 * static_cast<size_t>(row.length) + 2);
  int skipped = 0;
  const int steps = (row.length + 2) / 2;
  for (int j = 0; j < steps; ++j) {
    const double cp = (c1 - w * s1) - v * c1, sp = (w * c1 - v * s1) + s1;
    skipped += unit_scale_is_one(cp * cp + sp * sp) ? 1 : 0;
    split_turn<Scale::divide>(&c1, &s1, v, w);
    split_table_step<Scale::skip_unit>(table.data(), j, &c2, &s2, v, w);
    ASSERT_EQ(bits(c2), bits(c1)) << row.name << " step " << j;
    ASSERT_EQ(bits(s2), bits(s1)) << row.name << " step " << j;
  }
  if (row.length >= 64) {
    EXPECT_GT(skipped, 0) << row.name;
    EXPECT_LT(skipped, steps) << row.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, UnitScaleRecurrenceTest,
    testing::Values(RecurrenceRow{"len16_forward", 16, +1}, RecurrenceRow{"len16_inverse", 16, -1},
                    RecurrenceRow{"len1024_forward", 1024, +1},
                    RecurrenceRow{"len1024_inverse", 1024, -1},
                    RecurrenceRow{"len1000_forward", 1000, +1},
                    RecurrenceRow{"len65536_forward", 65536, +1},
                    RecurrenceRow{"len65536_inverse", 65536, -1},
                    RecurrenceRow{"len1048576_forward", 1 << 20, +1},
                    RecurrenceRow{"len1048576_inverse", 1 << 20, -1}),
    [](const testing::TestParamInfo<RecurrenceRow> &info) {
      return std::string(info.param.name);
    });

}  // namespace

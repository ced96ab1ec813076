// The batch direct evaluators read back the sine of angle k/2 for the half
// angle of an even k instead of evaluating it again, where the two
// arguments have the same bits. That must hold for every angle of every
// length that takes the direct method, with the step the entries form,
// or those lengths pay for sines the reuse was meant to spare; the values
// themselves are pinned against the frozen single forms in
// direct_eval_reference_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/constants.h"
#include "tests/support/bits.h"
#include "transform/transform_method.h"

namespace {

using support::bits;

std::vector<int> direct_lengths() {
  std::vector<int> out;
  for (int n = 2; n <= 200; ++n) {
    if (choose_method(n, pow2_ceiling(n)) == kMethodDirect) out.push_back(n);
  }
  return out;
}

TEST(DirectSineReuseTest, TheMethodTableGivesTheDirectLengths) {
  // Guards the loop below against an empty or shifted list.
  const std::vector<int> lengths = direct_lengths();
  ASSERT_FALSE(lengths.empty());
  for (int n : lengths) EXPECT_EQ(n % 2, 1) << n;
}

// Each angle as both entries form it, k * (2 pi / n), k = 0 .. n/2: the
// half angle of an even k is angle k/2 bit for bit.
TEST(DirectSineReuseTest, HalfAngleOfEvenIndexIsAnEarlierAngle) {
  for (int n : direct_lengths()) {
    const double d = kTwoPi / static_cast<double>(n);
    for (int k = 0; k <= n / 2; k += 2) {
      const double half_angle = 0.5 * (static_cast<double>(k) * d);
      const double earlier = static_cast<double>(k / 2) * d;
      ASSERT_EQ(bits(half_angle), bits(earlier)) << "n = " << n << ", k = " << k;
    }
  }
}

}  // namespace

// The method table in integers (what a host sizes a transform with before
// it loads the module) against plan_transform, which forms the bound through
// the module's own arithmetic: they agree at every limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "transform/transform_method.h"

namespace {

// Usable where only constants are: a host checks lengths without the module.
static_assert(transform_fits(longest_transform(kLengthOdd)));
static_assert(!transform_fits(longest_transform(kLengthOdd) + 2));

// Lengths around every limit: the first and last of each method, around
// every power of two (the bound changes there), around each kind's longest
// length, and the largest values an int holds.
std::set<int64_t> lengths_at_the_limits() {
  std::set<int64_t> lengths = {2, 3, 4, 5, 6, 7, 8, 97, 98, 99, 100, 101, 102, 103, INT32_MAX - 1, INT32_MAX};
  for (int k = 1; k <= 30; ++k) {
    const int64_t p = int64_t{1} << k;
    for (int64_t d = -3; d <= 3; ++d) lengths.insert(p + d);
  }
  for (const transform_length_kind kind : {kLengthOdd, kLengthEvenNotPow2, kLengthPow2}) {
    const int64_t longest = longest_transform(kind);
    for (int64_t d = -4; d <= 4; ++d) lengths.insert(longest + d);
  }
  return lengths;
}

TEST(TransformSize, AgreesWithPlanTransformAtEveryLimit) {
  for (const int64_t n : lengths_at_the_limits()) {
    if (n < 2 || n > INT32_MAX) continue;
    SCOPED_TRACE("n = " + std::to_string(n));
    transform_plan plan{};
    const int planned = plan_transform(static_cast<int>(n), &plan);
    ASSERT_EQ(planned, transform_fits(n) ? kPlanOk : kPlanTooLong);
    if (planned != kPlanOk) continue;
    const transform_size size = size_transform(n, pow2_ceiling(n));
    EXPECT_EQ(plan.bound, pow2_ceiling(n));
    EXPECT_EQ(plan.method, size.method);
    EXPECT_EQ(plan.arrays, size.arrays);
    EXPECT_EQ(plan.array_length, size.array_length);
    EXPECT_EQ(plan.byte_count, size.byte_count);
  }
}

// Each kind's longest length is taken and the next of its kind is refused,
// by plan_transform itself; the numbers are the ones kelhost and its
// documentation state.
TEST(TransformSize, LongestOfEachKind) {
  struct Row {
    transform_length_kind kind;
    int64_t longest;
    int64_t next;  // the next length of that kind
  };
  const Row rows[] = {
      {kLengthOdd, 16777215, 16777217},
      {kLengthEvenNotPow2, 33554430, 33554434},
      {kLengthPow2, 134217728, 268435456},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(longest_transform(r.kind), r.longest);
    EXPECT_EQ(length_kind(r.longest), r.kind);
    EXPECT_EQ(length_kind(r.next), r.kind);
    transform_plan plan{};
    EXPECT_EQ(plan_transform(static_cast<int>(r.longest), &plan), kPlanOk) << r.longest;
    EXPECT_EQ(plan_transform(static_cast<int>(r.next), &plan), kPlanTooLong) << r.next;
  }
  // Every even length up to 2^25 fits, the power of two among them too.
  EXPECT_TRUE(transform_fits(int64_t{1} << 25));
}

TEST(TransformSize, KindOfALength) {
  EXPECT_EQ(length_kind(2), kLengthPow2);
  EXPECT_EQ(length_kind(3), kLengthOdd);
  EXPECT_EQ(length_kind(6), kLengthEvenNotPow2);
  EXPECT_EQ(length_kind(int64_t{1} << 40), kLengthPow2);
  EXPECT_EQ(length_kind((int64_t{1} << 40) + 2), kLengthEvenNotPow2);
}

}  // namespace

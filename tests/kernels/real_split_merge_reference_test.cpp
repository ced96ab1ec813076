// real_split_merge against the frozen straightforward sweep, bit for bit:
// every length from 1 to 300 and a spread up to the 500000 of "FFT" of 10^6,
// both directions, random and special values, and strides above 1. A
// regrouped rotation recurrence, a dropped or changed magnitude correction,
// reordered stores or a changed middle index change bits here.
#include "kernels/real_split_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reference/pin_rows.h"
#include "tests/reference/reference_kernels.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"

namespace {

using reference::PinRow;
using support::InputKind;

// Lengths n (the complex length, half the real one): all up to 300, then for
// random values the halves of the entries' lengths from 1000 to 10^6 and
// powers of two to 2^19 (70 ms a direction), for the special values two of
// them (the operand order is the same at every index).
std::vector<int> lengths(InputKind kind) {
  std::vector<int> out;
  for (int n = 1; n <= 300; ++n) out.push_back(n);
  if (kind == InputKind::random) {
    for (int n : {500, 512, 3000, 4096, 5000, 50000, 65536, 65537, 500000, 524288}) {
      out.push_back(n);
    }
  } else {
    out.push_back(5000);
    out.push_back(65537);
  }
  return out;
}

class SplitMergePinTest : public testing::TestWithParam<PinRow> {};

// The split writes indices 0 .. n; the merge's index n is a value the callers
// ignore, so only 0 .. n-1 are compared there.
TEST_P(SplitMergePinTest, SameBitsAsStraightforwardSweep) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (int n : lengths(row.kind)) {
    const std::vector<double> re = support::input_values(row.kind, n + 1, 8000 + n);
    const std::vector<double> im = support::input_values(row.kind, n + 1, 9000 + n);
    std::vector<double> got_re = re, got_im = im, want_re = re, want_im = im;

    real_split_merge(got_re.data(), got_im.data(), n, row.direction);
    reference::real_split_merge(want_re.data(), want_im.data(), n, row.direction);

    const size_t count = row.direction > 0 ? n + 1 : n;
    ASSERT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), count, nan_alike))
        << "n = " << n;
    ASSERT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), count, nan_alike))
        << "n = " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitMergePinTest, testing::ValuesIn(reference::pin_rows("split", "merge")),
                         reference::pin_row_name);

// |direction| is a stride: the same sweep on every stride-th value, the
// values between left alone. Every position is compared.
TEST(SplitMergePinTest, StridesAsTheStraightforwardSweep) {
  for (int stride : {2, 3, 7}) {
    for (int n : {1, 2, 5, 64, 101}) {
      for (int sign : {+1, -1}) {
        const size_t size = static_cast<size_t>(n) * stride + 1;
        const std::vector<double> re = support::random_values(size, 10 + n);
        const std::vector<double> im = support::random_values(size, 20 + n);
        std::vector<double> got_re = re, got_im = im, want_re = re, want_im = im;
        real_split_merge(got_re.data(), got_im.data(), n, sign * stride);
        reference::real_split_merge(want_re.data(), want_im.data(), n, sign * stride);
        EXPECT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), size, false))
            << "n = " << n << ", direction " << sign * stride;
        EXPECT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), size, false))
            << "n = " << n << ", direction " << sign * stride;
      }
    }
  }
}

}  // namespace

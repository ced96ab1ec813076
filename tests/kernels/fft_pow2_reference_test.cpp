// fft_pow2 against the frozen straightforward kernel, bit for bit: every power
// of two from 2 to 2^20, both directions, on random values and on the special
// values where a changed order of operations shows first. Any change of an
// operation, operand or grouping (a regrouped rotation step, a dropped
// magnitude correction, a fused multiply-add) changes bits here, however
// small its effect on accuracy. The entries that take rotations made ahead,
// or the input as (re, im) pairs, are held to the same bits.
#include "kernels/fft_pow2.h"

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

// Random values run every length up to 2^20 (0.4 s a direction). The special
// kinds run every length up to 2^12 and then 2^15, past the point where a
// pass's offsets no longer fit a cache-sized block: their interest is the
// operand order of each butterfly, which every length exercises alike, and
// 2^20 would cost 0.1 s a row (subnormals 1 s), ten times that under
// qemu-i386.
std::vector<int> lengths(InputKind kind) {
  const int top = kind == InputKind::random ? 20 : 12;
  std::vector<int> out;
  for (int e = 1; e <= top; ++e) out.push_back(1 << e);
  if (kind != InputKind::random) out.push_back(1 << 15);
  return out;
}

class FftPow2PinTest : public testing::TestWithParam<PinRow> {};

TEST_P(FftPow2PinTest, SameBitsAsStraightforwardKernel) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (int n : lengths(row.kind)) {
    const std::vector<double> re = support::input_values(row.kind, n, 1000 + n);
    const std::vector<double> im = support::input_values(row.kind, n, 2000 + n);
    std::vector<double> got_re = re, got_im = im, want_re = re, want_im = im;

    ASSERT_EQ(fft_pow2(got_re.data(), got_im.data(), n, row.direction), 0) << "n = " << n;
    ASSERT_EQ(reference::fft_pow2(want_re.data(), want_im.data(), n, row.direction), 0);

    ASSERT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), n, nan_alike))
        << "n = " << n;
    ASSERT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), n, nan_alike))
        << "n = " << n;

    // The first pass's rotations made ahead (always direction +1) give the
    // same bits in either direction: all of them, or the first eighth of
    // the offsets (the recurrence goes on from there); so does a table left
    // half made. With all of them, the later passes' recurrences come made
    // ahead too, for the row's direction, and left half done; with the
    // eighth, a record made for the other direction, which must be left
    // alone.
    for (int room : {n / 2, n / 16 + 2}) {
      std::vector<double> table(room);
      fft_first_rotations first;
      fft_first_rotations_begin(&first, n, table.data(), room);
      for (int step = 0; step < first.count / 2; ++step) (void)fft_first_rotations_step(&first);
      const bool all = room == n / 2;
      std::vector<double> later_tables(n / 2 + 2048, 7.0);
      static fft_later_rotations later;  // 3 KB: not on the test's stack
      fft_later_rotations_begin(&later, n, all ? row.direction : -row.direction,
                                later_tables.data(), static_cast<int>(later_tables.size()));
      // Made for every length past the short transforms' 16 points.
      ASSERT_EQ(later.n, n > 16 ? n : 0) << "n = " << n;
      if (all) {
        int steps = 0;  // counted on a run to the end, then begun again
        while (fft_later_rotations_advance(&later)) ++steps;
        fft_later_rotations_begin(&later, n, row.direction, later_tables.data(),
                                  static_cast<int>(later_tables.size()));
        for (int step = 0; step < steps / 2; ++step) (void)fft_later_rotations_advance(&later);
      } else {
        while (fft_later_rotations_advance(&later)) {
        }
      }
      first.later = &later;
      std::vector<double> given_re = re, given_im = im;
      ASSERT_EQ(fft_pow2_given(given_re.data(), given_im.data(), n, row.direction, &first), 0);
      ASSERT_TRUE(reference::same_bits("given re", given_re.data(), want_re.data(), n, nan_alike))
          << "n = " << n << ", room " << room;
      ASSERT_TRUE(reference::same_bits("given im", given_im.data(), want_im.data(), n, nan_alike))
          << "n = " << n << ", room " << room;
    }

    // The sequence as (re, im) pairs, read by the first pass; the arrays
    // start with other values, which must all be replaced. The split's
    // rotations for the real transform of 2n points run beside it, as
    // "FFT" runs them: they must be those of the recurrence stepped alone.
    std::vector<double> pairs(2 * static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
      pairs[2 * j] = re[j];
      pairs[2 * j + 1] = im[j];
    }
    std::vector<double> pair_re(n, 7.0), pair_im(n, -7.0);
    std::vector<double> beside_table(n + 2, 7.0), alone_table(n + 2, -7.0);
    static split_rotations beside, alone;  // 8 KB each: not on the test's stack
    split_rotations_begin_table(&beside, n, beside_table.data());
    ASSERT_EQ(fft_pow2_from_pairs(pairs.data(), pair_re.data(), pair_im.data(), n, row.direction,
                                  &beside),
              0);
    ASSERT_TRUE(reference::same_bits("pairs re", pair_re.data(), want_re.data(), n, nan_alike))
        << "n = " << n;
    ASSERT_TRUE(reference::same_bits("pairs im", pair_im.data(), want_im.data(), n, nan_alike))
        << "n = " << n;
    while (split_rotations_step(&beside)) {
    }
    split_rotations_begin_table(&alone, n, alone_table.data());
    while (split_rotations_step(&alone)) {
    }
    ASSERT_TRUE(reference::same_bits("split rotations", beside_table.data(), alone_table.data(),
                                     n + 2, false))
        << "n = " << n;
  }
}

// Tables made for another length are not used: the transform makes its own.
// The first pass's table of another length takes the later passes' with it;
// a right one with later passes' of another length is used without them.
TEST(FftPow2PinTest, TableOfAnotherLengthIsIgnored) {
  const int n = 1 << 10;
  const std::vector<double> re = support::random_values(n, 41);
  const std::vector<double> im = support::random_values(n, 42);
  std::vector<double> want_re = re, want_im = im;
  ASSERT_EQ(reference::fft_pow2(want_re.data(), want_im.data(), n, +1), 0);
  for (const int first_length : {2 * n, n}) {
    std::vector<double> table(n, 0.5), later_tables(2 * n, 0.5);
    fft_first_rotations first;
    fft_first_rotations_begin(&first, first_length, table.data(), n);
    if (first_length == n) {
      while (fft_first_rotations_step(&first)) {
      }
    }
    fft_later_rotations later;  // not stepped: its tables hold 0.5
    fft_later_rotations_begin(&later, 2 * n, +1, later_tables.data(), 2 * n);
    first.later = &later;
    std::vector<double> got_re = re, got_im = im;
    ASSERT_EQ(fft_pow2_given(got_re.data(), got_im.data(), n, +1, &first), 0);
    EXPECT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), n, false))
        << "first pass's table for " << first_length;
    EXPECT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), n, false))
        << "first pass's table for " << first_length;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FftPow2PinTest, testing::ValuesIn(reference::pin_rows("forward", "inverse")),
                         reference::pin_row_name);

// The callers pass +1 and -1 only, but any value selects a direction: 0 and
// positive values the + exponent, negative values the - exponent.
TEST(FftPow2PinTest, OtherDirectionValuesAsTheStraightforwardKernel) {
  const int n = 1 << 10;
  for (int direction : {0, 2, -2, 1 << 30, -(1 << 30)}) {
    const std::vector<double> re = support::random_values(n, 31);
    const std::vector<double> im = support::random_values(n, 32);
    std::vector<double> got_re = re, got_im = im, want_re = re, want_im = im;
    ASSERT_EQ(fft_pow2(got_re.data(), got_im.data(), n, direction), 0);
    ASSERT_EQ(reference::fft_pow2(want_re.data(), want_im.data(), n, direction), 0);
    EXPECT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), n, false))
        << "direction " << direction;
    EXPECT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), n, false))
        << "direction " << direction;
  }
}

}  // namespace

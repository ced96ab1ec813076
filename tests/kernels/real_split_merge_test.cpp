// real_split_merge: the split against the long-double spectrum of the real
// sequence, the merge against the long-double transform of the packed
// sequence, the round trip, exact zeros at DC and the top frequency, strides,
// and the arguments it refuses.
#include "kernels/real_split_merge.h"
#include "kernels/fft_pow2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/dft_oracle.h"
#include "tests/support/bits.h"
#include "tests/support/random_values.h"
#include "tests/support/step_counter.h"

namespace {

using support::bits;
using oracle::cld;
using oracle::kEps;

// Accuracy bound (relative RMS) of one split or merge on correctly rounded
// input: a few ulps of rounding per value, plus the drift of the rotation
// recurrence, about 1/1000 ulp per step over n/2 steps (measured 0.2 to 0.8
// ulp up to n = 1000, 3.7 at 1024, 4.9 at 4096). A wrong rotation sign, a
// mirror off by one or a swapped store costs O(1).
double split_bound(int n) { return kEps * (4.0 + static_cast<double>(n) / 128.0); }

// A real sequence of length 2n and its packing z[j] = x[2j] + i*x[2j+1].
struct Packed {
  std::vector<double> x;       // 2n values
  std::vector<double> z_re;    // n values
  std::vector<double> z_im;    // n values
};

Packed packed_random(int n, uint64_t seed) {
  Packed p;
  p.x = support::random_values(2 * static_cast<size_t>(n), seed);
  for (int j = 0; j < n; ++j) {
    p.z_re.push_back(p.x[2 * j]);
    p.z_im.push_back(p.x[2 * j + 1]);
  }
  return p;
}

// Arrays of n + 1 values from the oracle's bins 0 .. n-1 (index n left 0),
// rounded to double.
void store(const std::vector<cld> &v, std::vector<double> *re, std::vector<double> *im) {
  for (size_t k = 0; k < v.size(); ++k) {
    (*re)[k] = static_cast<double>(v[k].real());
    (*im)[k] = static_cast<double>(v[k].imag());
  }
}

class SplitMergeTest : public testing::TestWithParam<int> {};

// Forward: from Z (the + transform of z, correctly rounded) to 2*X[0 .. n],
// X the + transform of the real sequence of length 2n.
TEST_P(SplitMergeTest, SplitGivesTwiceTheRealSpectrum) {
  const int n = GetParam();
  const Packed p = packed_random(n, 500 + n);
  std::vector<double> re(n + 1, 0.0), im(n + 1, 0.0);
  store(oracle::dft_bins(p.z_re.data(), p.z_im.data(), n, +1, oracle::all_bins(n)), &re, &im);

  real_split_merge(re.data(), im.data(), n, +1);

  std::vector<cld> want = oracle::dft_bins(p.x.data(), nullptr, 2 * n, +1, oracle::all_bins(n + 1));
  for (cld &v : want) v *= 2.0L;
  EXPECT_LE(oracle::relative_rms(re.data(), im.data(), oracle::all_bins(n + 1), want),
            split_bound(n));

  // DC and the top frequency of a real sequence are real: exact zeros.
  EXPECT_TRUE(support::is_zero_bits(im[0])) << im[0];
  EXPECT_TRUE(support::is_zero_bits(im[n])) << im[n];

  // Even n: the middle index is its own mirror and must still be 2*X[n/2].
  if (n % 2 == 0) {
    const cld &mid = want[static_cast<size_t>(n / 2)];
    const double scale = std::sqrt(2.0 * n);  // RMS size of 2X for inputs in [-1, 1)
    EXPECT_NEAR(re[n / 2], static_cast<double>(mid.real()), split_bound(n) * scale * 4);
    EXPECT_NEAR(im[n / 2], static_cast<double>(mid.imag()), split_bound(n) * scale * 4);
  }
}

// Inverse: from X[0 .. n] (the + spectrum of the real sequence, correctly
// rounded) to 2*Z[0 .. n-1], Z the + transform of the packed sequence, so
// that a - transform then gives 2n*z.
TEST_P(SplitMergeTest, MergeGivesTwiceThePackedTransform) {
  const int n = GetParam();
  const Packed p = packed_random(n, 700 + n);
  std::vector<double> re(n + 1), im(n + 1);
  store(oracle::dft_bins(p.x.data(), nullptr, 2 * n, +1, oracle::all_bins(n + 1)), &re, &im);

  real_split_merge(re.data(), im.data(), n, -1);

  std::vector<cld> want = oracle::dft_bins(p.z_re.data(), p.z_im.data(), n, +1, oracle::all_bins(n));
  for (cld &v : want) v *= 2.0L;
  EXPECT_LE(oracle::relative_rms(re.data(), im.data(), oracle::all_bins(n), want), split_bound(n));
}

// Split then merge multiplies indices 0 .. n-1 by four, whatever the values
// are (they need not come from a transform).
TEST_P(SplitMergeTest, SplitThenMergeGivesFourTimesTheInput) {
  const int n = GetParam();
  std::vector<double> re = support::random_values(n + 1, 900 + n);
  std::vector<double> im = support::random_values(n + 1, 901 + n);
  const std::vector<double> re0 = re, im0 = im;

  real_split_merge(re.data(), im.data(), n, +1);
  EXPECT_TRUE(support::is_zero_bits(im[0])) << im[0];
  EXPECT_TRUE(support::is_zero_bits(im[n])) << im[n];
  real_split_merge(re.data(), im.data(), n, -1);

  std::vector<cld> want;
  for (int j = 0; j < n; ++j) want.emplace_back(4.0L * re0[j], 4.0L * im0[j]);
  EXPECT_LE(oracle::relative_rms(re.data(), im.data(), oracle::all_bins(n), want),
            2.0 * split_bound(n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SplitMergeTest,
                         testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 16, 50, 63, 64, 99, 100, 1000,
                                         1024, 4096),
                         [](const auto &info) { return "n" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// n = 1 by hand: the real pair (3, 5) has the transform (8, -2).

TEST(SplitMergeHandTest, LengthOneSplit) {
  double re[2] = {3.0, 99.0}, im[2] = {5.0, 99.0};
  real_split_merge(re, im, 1, +1);
  EXPECT_EQ(re[0], 16.0);
  EXPECT_EQ(re[1], -4.0);
  EXPECT_EQ(im[0], 0.0);
  EXPECT_EQ(im[1], 0.0);
}

TEST(SplitMergeHandTest, LengthOneMerge) {
  double re[2] = {16.0, -4.0}, im[2] = {0.0, 0.0};
  real_split_merge(re, im, 1, -1);
  EXPECT_EQ(re[0], 12.0);  // four times (3, 5)
  EXPECT_EQ(im[0], 20.0);
  EXPECT_EQ(re[1], 12.0);  // index n gets the same, which callers ignore
  EXPECT_EQ(im[1], 20.0);
}

// ---------------------------------------------------------------------------
// Stride: |direction| > 1 works on every stride-th entry. The values there
// come out with the same bits as with stride 1; the entries between are
// left alone.

struct StrideRow {
  int n;
  int stride;
};

class SplitMergeStrideTest : public testing::TestWithParam<StrideRow> {};

TEST_P(SplitMergeStrideTest, SameBitsAsUnitStride) {
  const int n = GetParam().n;
  const int stride = GetParam().stride;
  for (int sign : {1, -1}) {
    std::vector<double> re = support::random_values(n + 1, 40 + n);
    std::vector<double> im = support::random_values(n + 1, 41 + n);
    const size_t wide = static_cast<size_t>(n) * stride + 1;
    const std::vector<double> filler = support::random_values(wide, 42 + n);
    std::vector<double> re_s = filler, im_s = filler;
    for (int j = 0; j <= n; ++j) {
      re_s[static_cast<size_t>(j) * stride] = re[j];
      im_s[static_cast<size_t>(j) * stride] = im[j];
    }
    real_split_merge(re.data(), im.data(), n, sign);
    real_split_merge(re_s.data(), im_s.data(), n, sign * stride);
    for (size_t i = 0; i < wide; ++i) {
      if (i % stride == 0) {
        ASSERT_EQ(bits(re_s[i]), bits(re[i / stride])) << "sign " << sign << ", position " << i;
        ASSERT_EQ(bits(im_s[i]), bits(im[i / stride])) << "sign " << sign << ", position " << i;
      } else {
        ASSERT_EQ(bits(re_s[i]), bits(filler[i])) << "sign " << sign << ", position " << i;
        ASSERT_EQ(bits(im_s[i]), bits(filler[i])) << "sign " << sign << ", position " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitMergeStrideTest,
                         testing::Values(StrideRow{1, 2}, StrideRow{2, 2}, StrideRow{4, 3},
                                         StrideRow{5, 3}, StrideRow{64, 2}, StrideRow{99, 4}),
                         [](const auto &info) {
                           return "n" + std::to_string(info.param.n) + "_stride" +
                                  std::to_string(info.param.stride);
                         });

// ---------------------------------------------------------------------------
// No caller passes these; each would loop forever or write outside the
// arrays, so the routine returns without touching them.

struct RefusalRow {
  const char *name;
  int n;
  int direction;
};

const RefusalRow kRefusalRows[] = {
    {"direction0", 8, 0},
    {"n0_forward", 0, 1},
    {"n0_inverse", 0, -1},
    {"n_negative", -5, 1},
    {"direction_int_min", 8, INT_MIN},
};

class SplitMergeRefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(SplitMergeRefusalTest, ArraysUntouched) {
  const RefusalRow &row = GetParam();
  const std::vector<double> re0 = support::random_values(16, 3);
  const std::vector<double> im0 = support::random_values(16, 4);
  std::vector<double> re = re0, im = im0;
  real_split_merge(re.data(), im.data(), row.n, row.direction);
  for (size_t i = 0; i < re.size(); ++i) {
    ASSERT_EQ(bits(re[i]), bits(re0[i])) << "re[" << i << "]";
    ASSERT_EQ(bits(im[i]), bits(im0[i])) << "im[" << i << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitMergeRefusalTest, testing::ValuesIn(kRefusalRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The split with its rotations run ahead (alone, partly, or handed to a
// transform, which leaves a recurrence without a table to its caller) and
// restarted from checkpoints must give the very bits of the plain sweep: a
// stretch started from the wrong checkpoint, a skipped or repeated rotation
// or a lost middle index shows here.
struct AheadRow {
  const char *name;
  int n;
  int direction;
  int steps_before;  // rotations taken ahead before the split is called
  bool beside_fft;   // the rotations are handed to a transform of n first
  const char *why;
};

const AheadRow kAheadRows[] = {
    {"n1_forward", 1, 1, 0, false, "one pair, DC and top frequency only"},
    {"n2_inverse_all_ahead", 2, -1, 2, false, "every rotation taken before the sweep"},
    {"n17_forward", 17, 1, 3, false, "odd n, a short last stretch"},
    {"n64_inverse", 64, -1, 0, false, "even n: the middle index is its own mirror"},
    {"n1000_forward", 1000, 1, 400, false, "several stretches side by side, one short"},
    {"n4097_inverse", 4097, -1, 4096, false, "checkpoints further apart than the minimum"},
    {"n512_handed_to_a_transform", 512, 1, 0, true, "checkpoints: the transform leaves them"},
};

class SplitAheadTest : public testing::TestWithParam<AheadRow> {};

// re/im through fft_pow2 and re2/im2 (the same values) through
// fft_pow2_with r's recurrence beside it, as "FFT" runs it: the
// transforms must agree bit for bit.
testing::AssertionResult transformed_with_rotations_beside(std::vector<double> &re,
                                                           std::vector<double> &im,
                                                           std::vector<double> &re2,
                                                           std::vector<double> &im2, int n,
                                                           int direction, split_rotations *r) {
  if (fft_pow2(re.data(), im.data(), n, direction) != 0 ||
      fft_pow2_with(re2.data(), im2.data(), n, direction, {.split = r}) != 0)
    return testing::AssertionFailure() << "a transform of " << n << " refused";
  const size_t len = static_cast<size_t>(n);
  if (support::first_bit_difference(re.data(), re2.data(), len) != len ||
      support::first_bit_difference(im.data(), im2.data(), len) != len)
    return testing::AssertionFailure() << "the transform beside the rotations differs";
  return testing::AssertionSuccess();
}

TEST_P(SplitAheadTest, SameBitsAsThePlainSweep) {
  const AheadRow &row = GetParam();
  const size_t len = static_cast<size_t>(row.n) + 1;
  std::vector<double> re = support::random_values(len, 21), im = support::random_values(len, 22);
  std::vector<double> re2 = re, im2 = im;
  static split_rotations rotations;  // 8 KB of checkpoints: not on the test's stack
  split_rotations_begin(&rotations, row.n, row.direction);
  if (row.beside_fft) {
    ASSERT_TRUE(transformed_with_rotations_beside(re, im, re2, im2, row.n, row.direction,
                                                  &rotations));
  }
  for (int k = 0; k < row.steps_before; ++k) (void)split_rotations_step(&rotations);
  real_split_merge(re.data(), im.data(), row.n, row.direction);
  real_split_merge_with(re2.data(), im2.data(), row.n, row.direction, {.rotations = &rotations});
  EXPECT_EQ(support::first_bit_difference(re.data(), re2.data(), len), len) << row.why;
  EXPECT_EQ(support::first_bit_difference(im.data(), im2.data(), len), len) << row.why;
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitAheadTest, testing::ValuesIn(kAheadRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The forward split straight into the result's rows, its rotations waiting
// in those very rows: the bits of the plain split followed by the halving
// copy. A rotation overwritten before it is read, a row missed or written
// twice in the wrong order (the middle index), or index n not taken as
// index 0 shows here.
struct RowsRow {
  const char *name;
  int n;
  int steps_before;  // rotations taken ahead before the split is called
  bool beside_fft;   // the rotations run beside a transform of n first, as "FFT" runs them
};

const RowsRow kRowsRows[] = {
    {"n1_dc_and_top_only", 1, 0, false},
    {"n2_middle_is_its_own_mirror", 2, 1, false},
    {"n17_odd", 17, 3, false},
    {"n64_even", 64, 0, false},
    {"n1000_all_ahead", 1000, 501, false},
    {"n4097_odd_half_ahead", 4097, 1000, false},
    {"n512_beside", 512, 0, true},
    {"n65536_beside_a_sweep_pass", 65536, 0, true},
};

class SplitIntoRowsTest : public testing::TestWithParam<RowsRow> {};

TEST_P(SplitIntoRowsTest, SameBitsAsTheSplitThenHalving) {
  const RowsRow &row = GetParam();
  const size_t len = static_cast<size_t>(row.n) + 1;
  std::vector<double> re = support::random_values(len, 41), im = support::random_values(len, 42);
  std::vector<double> re2 = re, im2 = im;
  std::vector<double> rows(2 * len);
  static split_rotations rotations;
  split_rotations_begin_table(&rotations, row.n, rows.data());
  if (row.beside_fft) {
    ASSERT_TRUE(transformed_with_rotations_beside(re, im, re2, im2, row.n, 1, &rotations));
  }
  real_split_merge(re.data(), im.data(), row.n, 1);
  std::vector<double> expected(2 * len);
  for (size_t k = 0; k < len; ++k) {
    expected[2 * k] = 0.5 * re[k];
    expected[2 * k + 1] = 0.5 * im[k];
  }
  for (int k = 0; k < row.steps_before; ++k) (void)split_rotations_step(&rotations);
  real_split_merge_with(re2.data(), im2.data(), row.n, 1,
                        {.rotations = &rotations, .into_rows = rows.data()});
  EXPECT_EQ(support::first_bit_difference(expected.data(), rows.data(), 2 * len), 2 * len);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitIntoRowsTest, testing::ValuesIn(kRowsRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The sweep with a caller's recurrence beside it: the same bits as the plain
// sweep, and the caller's steps taken one per index pair until either runs
// out (the rest are the caller's). For the merge, also when it reads rows,
// with a transform's first-pass rotations beside it: their table as
// fft_first_rotations_step makes it, step for step.
struct BesideRow {
  const char *name;
  int n;
  int direction;
  int side_steps;    // steps the caller's recurrence has
  int first_length;  // the merge from rows: the transform whose rotations run beside it
};

const BesideRow kBesideRows[] = {
    {"n1_inverse_more_steps_than_pairs", 1, -1, 5, 256},
    {"n64_inverse_fewer_steps", 64, -1, 16, 4096},
    {"n17_inverse_odd", 17, -1, 9, 128},
    {"n1000_forward_no_steps", 1000, 1, 0, 0},
    {"n4096_inverse_as_ifft_runs_it", 4096, -1, 1024, 4096},
    // The first pass's rotations end at pair 1024 and the later passes'
    // (341 steps) then run out of pairs at 1201.
    {"n2400_inverse_later_rotations_run_out", 2400, -1, 600, 4096},
};

class SplitBesideTest : public testing::TestWithParam<BesideRow> {};

TEST_P(SplitBesideTest, SameBitsAsThePlainSweep) {
  const BesideRow &row = GetParam();
  const size_t len = static_cast<size_t>(row.n) + 1;
  std::vector<double> re = support::random_values(len, 31), im = support::random_values(len, 32);
  std::vector<double> re2 = re, im2 = im;
  std::vector<double> rows(2 * len);
  for (size_t k = 0; k < len; ++k) {
    rows[2 * k] = re[k];
    rows[2 * k + 1] = im[k];
  }
  support::StepCounter counter;
  real_split_merge(re.data(), im.data(), row.n, row.direction);
  real_split_merge_with(re2.data(), im2.data(), row.n, row.direction,
                        {.side = fft_side_chain{support::count_step, &counter, row.side_steps}});
  EXPECT_EQ(support::first_bit_difference(re.data(), re2.data(), len), len);
  EXPECT_EQ(support::first_bit_difference(im.data(), im2.data(), len), len);
  const int pairs = (row.n + 2) / 2;
  EXPECT_EQ(counter.taken, row.side_steps < pairs ? row.side_steps : pairs);

  // The merge reading the spectrum's rows instead of the arrays: a row read
  // from the wrong place (the mirror, the middle index, index n) shows here.
  if (row.direction > 0) return;
  std::vector<double> re3(len, 5.0), im3(len, 5.0);
  const size_t room = static_cast<size_t>(row.first_length);
  std::vector<double> beside_table(room, 7.0), alone_table(room, 7.0);
  fft_first_rotations beside, alone;
  fft_first_rotations_begin(&beside, row.first_length, beside_table.data(), row.first_length);
  fft_first_rotations_begin(&alone, row.first_length, alone_table.data(), row.first_length);
  // The later passes' recurrences go with them, once the first pass's are
  // done.
  const size_t later_room = room / 2 + 2048;
  std::vector<double> beside_later_tables(later_room, 7.0), alone_later_tables(later_room, 7.0);
  std::vector<double> fresh_tables(later_room);
  // 3 KB each; `fresh` counts the steps there are, on tables of its own.
  static fft_later_rotations beside_later, alone_later, fresh;
  fft_later_rotations_begin(&beside_later, row.first_length, -1, beside_later_tables.data(),
                            static_cast<int>(later_room));
  fft_later_rotations_begin(&alone_later, row.first_length, -1, alone_later_tables.data(),
                            static_cast<int>(later_room));
  fft_later_rotations_begin(&fresh, row.first_length, -1, fresh_tables.data(),
                            static_cast<int>(later_room));
  int later_steps = 0;
  while (fft_later_rotations_advance(&fresh)) ++later_steps;
  beside.later = &beside_later;
  // Index n is left as it was: the imaginary array may start there.
  const size_t n = len - 1;
  real_split_merge_with(re3.data(), im3.data(), row.n, -1,
                        {.from_rows = rows.data(), .first = &beside});
  EXPECT_EQ(support::first_bit_difference(re.data(), re3.data(), n), n);
  EXPECT_EQ(support::first_bit_difference(im.data(), im3.data(), n), n);
  EXPECT_EQ(re3[n], 5.0);
  EXPECT_EQ(im3[n], 5.0);
  EXPECT_EQ(beside.next, beside.count < pairs ? beside.count : pairs);
  for (int k = 0; k < beside.next; ++k) (void)fft_first_rotations_step(&alone);
  EXPECT_EQ(support::first_bit_difference(beside_table.data(), alone_table.data(), room), room);
  EXPECT_EQ(support::bits(beside.c), support::bits(alone.c));
  EXPECT_EQ(support::bits(beside.s), support::bits(alone.s));
  int taken = 0;  // steps beside the merge: progress past the unstepped record's
  for (int j = 0; j < beside_later.count; ++j)
    taken += beside_later.chains[j].next - alone_later.chains[j].next;
  const int spare = pairs - beside.count > 0 ? pairs - beside.count : 0;
  EXPECT_EQ(taken, later_steps < spare ? later_steps : spare);
  for (int k = 0; k < taken; ++k) (void)fft_later_rotations_advance(&alone_later);
  EXPECT_EQ(support::first_bit_difference(beside_later_tables.data(), alone_later_tables.data(),
                                          later_room),
            later_room);
  for (int j = 0; j < beside_later.count; ++j) {
    EXPECT_EQ(beside_later.chains[j].next, alone_later.chains[j].next) << "chain " << j;
    const pass_chain &got = beside_later.chains[j], &want = alone_later.chains[j];
    EXPECT_EQ(support::bits(got.r.c1), support::bits(want.r.c1)) << "chain " << j;
    EXPECT_EQ(support::bits(got.r.s1), support::bits(want.r.s1)) << "chain " << j;
  }

  // Without rotations beside it, the same bits.
  std::vector<double> re4(len, 5.0), im4(len, 5.0);
  real_split_merge_with(re4.data(), im4.data(), row.n, -1, {.from_rows = rows.data()});
  EXPECT_EQ(support::first_bit_difference(re.data(), re4.data(), n), n);
  EXPECT_EQ(support::first_bit_difference(im.data(), im4.data(), n), n);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitBesideTest, testing::ValuesIn(kBesideRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

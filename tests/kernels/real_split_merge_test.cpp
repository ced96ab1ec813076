// real_split_merge: the split against the long-double spectrum of the real
// sequence, the merge against the long-double transform of the packed
// sequence, the round trip, exact zeros at DC and the top frequency, the
// arguments it refuses, and every way of real_split_merge_with (strides,
// rotations ahead or in a table, rows, a recurrence beside) held to the
// plain sweep's bits.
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

// ---------------------------------------------------------------------------
// The ways of real_split_merge_with, one table of option rows. Each row runs
// the plain sweep (real_split_merge) and the way it names on the same values,
// and the way must leave the plain sweep's bits: a skipped or repeated
// rotation, a rotation overwritten before it is read, a row read from or
// written to the wrong place (the mirror, the middle index, index n), or a
// lost middle index shows here.
// Where a way also steps a caller's recurrence, the steps it took are
// checked against the recurrence stepped alone.

enum class Way {
  stride,     // |direction| > 1: every stride-th entry, the entries between untouched
  into_rows,  // forward, straight into the result's rows, the rotations
              // waiting in those very rows: the plain split, then halved
  from_rows,  // inverse, reading the spectrum's rows, nothing beside it
  from_rows_first,  // the same with a transform's first- and later-pass
                    // rotations beside it
};

struct WayRow {
  const char *name;
  Way way;
  int n;
  int direction;          // +1 or -1; the stride multiplies it
  int stride = 1;
  int steps_before = 0;   // into_rows: rotations taken before the call
  bool beside_fft = false;  // into_rows: handed to a transform of n first
  int first_length = 0;   // from_rows_first: the transform whose rotations run beside
  const char *why = "";
};

const WayRow kWayRows[] = {
    // Same bits as with stride 1 at the stride's positions.
    {.name = "stride_n1_by2_forward", .way = Way::stride, .n = 1, .direction = 1, .stride = 2},
    {.name = "stride_n1_by2_inverse", .way = Way::stride, .n = 1, .direction = -1, .stride = 2},
    {.name = "stride_n2_by2_forward", .way = Way::stride, .n = 2, .direction = 1, .stride = 2},
    {.name = "stride_n2_by2_inverse", .way = Way::stride, .n = 2, .direction = -1, .stride = 2},
    {.name = "stride_n4_by3_forward", .way = Way::stride, .n = 4, .direction = 1, .stride = 3},
    {.name = "stride_n4_by3_inverse", .way = Way::stride, .n = 4, .direction = -1, .stride = 3},
    {.name = "stride_n5_by3_forward", .way = Way::stride, .n = 5, .direction = 1, .stride = 3},
    {.name = "stride_n5_by3_inverse", .way = Way::stride, .n = 5, .direction = -1, .stride = 3},
    {.name = "stride_n64_by2_forward", .way = Way::stride, .n = 64, .direction = 1, .stride = 2},
    {.name = "stride_n64_by2_inverse", .way = Way::stride, .n = 64, .direction = -1, .stride = 2},
    {.name = "stride_n99_by4_forward", .way = Way::stride, .n = 99, .direction = 1, .stride = 4},
    {.name = "stride_n99_by4_inverse", .way = Way::stride, .n = 99, .direction = -1, .stride = 4},

    {.name = "into_rows_n1_dc_and_top_only", .way = Way::into_rows, .n = 1, .direction = 1},
    {.name = "into_rows_n2_middle_is_its_own_mirror", .way = Way::into_rows, .n = 2,
     .direction = 1, .steps_before = 1},
    {.name = "into_rows_n17_odd", .way = Way::into_rows, .n = 17, .direction = 1,
     .steps_before = 3},
    {.name = "into_rows_n64_even", .way = Way::into_rows, .n = 64, .direction = 1},
    {.name = "into_rows_n1000_all_ahead", .way = Way::into_rows, .n = 1000, .direction = 1,
     .steps_before = 501},
    {.name = "into_rows_n4097_odd_half_ahead", .way = Way::into_rows, .n = 4097, .direction = 1,
     .steps_before = 1000},
    {.name = "into_rows_n512_beside", .way = Way::into_rows, .n = 512, .direction = 1,
     .beside_fft = true, .why = "the rotations run beside a transform of n first, as \"FFT\" runs them"},
    {.name = "into_rows_n65536_beside_a_sweep_pass", .way = Way::into_rows, .n = 65536,
     .direction = 1, .beside_fft = true, .why = "the transform has a sweep pass"},

    {.name = "from_rows_n1", .way = Way::from_rows, .n = 1, .direction = -1},
    {.name = "from_rows_n64", .way = Way::from_rows, .n = 64, .direction = -1},
    {.name = "from_rows_n17_odd", .way = Way::from_rows, .n = 17, .direction = -1},
    {.name = "from_rows_n4096", .way = Way::from_rows, .n = 4096, .direction = -1},
    {.name = "from_rows_n2400", .way = Way::from_rows, .n = 2400, .direction = -1},

    {.name = "from_rows_first_n1_more_steps_than_pairs", .way = Way::from_rows_first, .n = 1,
     .direction = -1, .first_length = 256},
    {.name = "from_rows_first_n64_fewer_pairs", .way = Way::from_rows_first, .n = 64,
     .direction = -1, .first_length = 4096},
    {.name = "from_rows_first_n17_odd", .way = Way::from_rows_first, .n = 17, .direction = -1,
     .first_length = 128},
    {.name = "from_rows_first_n4096_as_ifft_runs_it", .way = Way::from_rows_first, .n = 4096,
     .direction = -1, .first_length = 4096},
    // A step on every second pair: the first pass's rotations end at pair
    // 2048, and the later passes' (341 steps) then run out of pairs at 2401,
    // 1200 steps in all; at 3001 pairs, 1500 steps, they all are made.
    {.name = "from_rows_first_n4800_later_rotations_run_out", .way = Way::from_rows_first,
     .n = 4800, .direction = -1, .first_length = 4096},
    {.name = "from_rows_first_n6000_later_rotations_all_made", .way = Way::from_rows_first,
     .n = 6000, .direction = -1, .first_length = 4096},
};

// What a way left and what the plain sweep leaves at the same places, to be
// compared bit for bit.
struct Outcome {
  std::vector<double> got, want;
};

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

// Every stride-th entry against the sweep at stride 1; the entries between
// must keep the filler's bits.
void run_stride(const WayRow &row, Outcome *out) {
  const int n = row.n, stride = row.stride;
  std::vector<double> re = support::random_values(n + 1, 40 + n);
  std::vector<double> im = support::random_values(n + 1, 41 + n);
  const size_t wide = static_cast<size_t>(n) * stride + 1;
  const std::vector<double> filler = support::random_values(wide, 42 + n);
  std::vector<double> re_s = filler, im_s = filler;
  for (int j = 0; j <= n; ++j) {
    re_s[static_cast<size_t>(j) * stride] = re[j];
    im_s[static_cast<size_t>(j) * stride] = im[j];
  }
  real_split_merge(re.data(), im.data(), n, row.direction);
  real_split_merge_with(re_s.data(), im_s.data(), n, row.direction * stride, {});
  for (const std::vector<double> *got : {&re_s, &im_s}) {
    const std::vector<double> &plain = got == &re_s ? re : im;
    for (size_t i = 0; i < wide; ++i) {
      out->got.push_back((*got)[i]);
      out->want.push_back(i % stride == 0 ? plain[i / stride] : filler[i]);
    }
  }
}

// Into the rows that hold the rotations: the plain split, then halved.
void run_into_rows(const WayRow &row, Outcome *out) {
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
  for (size_t k = 0; k < len; ++k) {
    out->want.push_back(0.5 * re[k]);
    out->want.push_back(0.5 * im[k]);
  }
  for (int k = 0; k < row.steps_before; ++k) (void)split_rotations_step(&rotations);
  real_split_merge_with(re2.data(), im2.data(), row.n, 1,
                        {.rotations = &rotations, .into_rows = rows.data()});
  out->got = rows;
}

// The transform's first-pass rotations (and its later passes', once those
// are done) stepped beside the merge, one step on every second pair,
// against the same records stepped alone as often: tables and rotations bit
// for bit.
void expect_rotations_as_alone(const WayRow &row, fft_first_rotations &beside,
                               const fft_later_rotations &beside_later,
                               const std::vector<double> &beside_table,
                               const std::vector<double> &beside_later_tables) {
  const int pairs = (row.n + 2) / 2;
  const size_t room = static_cast<size_t>(row.first_length);
  const size_t later_room = beside_later_tables.size();
  std::vector<double> alone_table(room, 7.0), alone_later_tables(later_room, 7.0);
  std::vector<double> fresh_tables(later_room);
  fft_first_rotations alone;
  fft_first_rotations_begin(&alone, row.first_length, alone_table.data(), row.first_length);
  // 3 KB each; `fresh` counts the steps there are, on tables of its own.
  static fft_later_rotations alone_later, fresh;
  fft_later_rotations_begin(&alone_later, row.first_length, -1, alone_later_tables.data(),
                            static_cast<int>(later_room));
  fft_later_rotations_begin(&fresh, row.first_length, -1, fresh_tables.data(),
                            static_cast<int>(later_room));
  int later_steps = 0;
  while (fft_later_rotations_advance(&fresh)) ++later_steps;

  const int slots = pairs / 2;  // side steps the merge takes
  EXPECT_EQ(beside.next, beside.count < slots ? beside.count : slots);
  for (int k = 0; k < beside.next; ++k) (void)fft_first_rotations_step(&alone);
  EXPECT_EQ(support::first_bit_difference(beside_table.data(), alone_table.data(), room), room);
  EXPECT_EQ(support::bits(beside.c), support::bits(alone.c));
  EXPECT_EQ(support::bits(beside.s), support::bits(alone.s));
  int taken = 0;  // steps beside the merge: progress past the unstepped record's
  for (int j = 0; j < beside_later.count; ++j)
    taken += beside_later.chains[j].next - alone_later.chains[j].next;
  const int spare = slots - beside.count > 0 ? slots - beside.count : 0;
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
}

// The merge reading the spectrum's rows instead of the arrays, with or
// without a transform's rotations beside it. Index n is left as it was: the
// imaginary array may start there.
void run_from_rows(const WayRow &row, Outcome *out) {
  const size_t len = static_cast<size_t>(row.n) + 1;
  const size_t n = len - 1;
  const std::vector<double> re = support::random_values(len, 31);
  const std::vector<double> im = support::random_values(len, 32);
  std::vector<double> rows(2 * len);
  for (size_t k = 0; k < len; ++k) {
    rows[2 * k] = re[k];
    rows[2 * k + 1] = im[k];
  }
  std::vector<double> plain_re = re, plain_im = im;
  real_split_merge(plain_re.data(), plain_im.data(), row.n, -1);
  std::vector<double> re3(len, 5.0), im3(len, 5.0);
  if (row.way == Way::from_rows) {
    real_split_merge_with(re3.data(), im3.data(), row.n, -1, {.from_rows = rows.data()});
  } else {
    const size_t room = static_cast<size_t>(row.first_length);
    std::vector<double> beside_table(room, 7.0);
    fft_first_rotations beside;
    fft_first_rotations_begin(&beside, row.first_length, beside_table.data(), row.first_length);
    // The later passes' recurrences go with them, once the first pass's are
    // done.
    const size_t later_room = room / 2 + 2048;
    std::vector<double> beside_later_tables(later_room, 7.0);
    static fft_later_rotations beside_later;  // 3 KB: not on the test's stack
    fft_later_rotations_begin(&beside_later, row.first_length, -1, beside_later_tables.data(),
                              static_cast<int>(later_room));
    beside.later = &beside_later;
    real_split_merge_with(re3.data(), im3.data(), row.n, -1,
                          {.from_rows = rows.data(), .first = &beside});
    expect_rotations_as_alone(row, beside, beside_later, beside_table, beside_later_tables);
  }
  EXPECT_EQ(re3[n], 5.0);
  EXPECT_EQ(im3[n], 5.0);
  out->got.assign(re3.begin(), re3.begin() + n);
  out->got.insert(out->got.end(), im3.begin(), im3.begin() + n);
  out->want.assign(plain_re.begin(), plain_re.begin() + n);
  out->want.insert(out->want.end(), plain_im.begin(), plain_im.begin() + n);
}

class SplitWaysTest : public testing::TestWithParam<WayRow> {};

TEST_P(SplitWaysTest, SameBitsAsThePlainSweep) {
  const WayRow &row = GetParam();
  Outcome out;
  switch (row.way) {
    case Way::stride: run_stride(row, &out); break;
    case Way::into_rows: run_into_rows(row, &out); break;
    case Way::from_rows:
    case Way::from_rows_first: run_from_rows(row, &out); break;
  }
  if (HasFatalFailure()) return;
  ASSERT_EQ(out.got.size(), out.want.size());
  ASSERT_FALSE(out.got.empty());
  EXPECT_EQ(support::first_bit_difference(out.got.data(), out.want.data(), out.got.size()),
            out.got.size())
      << row.why;
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitWaysTest, testing::ValuesIn(kWayRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

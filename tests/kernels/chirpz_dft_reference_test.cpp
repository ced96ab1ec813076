// chirpz_dft against the frozen straightforward kernel, bit for bit, for a
// spread of lengths (n, m): the ones the entries pass (n/2 in E for even n, n
// in 2E for odd n of 100 and more), tight ones (m = 2n), loose ones, both
// directions, random and special values. A reduced or regrouped chirp angle,
// a reordered product or postmultiplication, or any change inside the three
// power-of-two transforms changes bits here.
#include "kernels/chirpz_dft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernels/fft_plan.h"
#include "tests/reference/pin_rows.h"
#include "tests/reference/reference_kernels.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"

namespace {

using reference::PinRow;
using support::InputKind;

struct Lengths {
  int n;
  int m;
};

// Random values: every row below, both directions. The largest chirp the
// entries run (n = 500000 in m = 2^20, for "FFT" of 10^6) is left out: it
// costs 2 s here and forty under qemu-i386, and adds only more angles of the
// same formula; fft_pow2 of 2^20 has its own bit-for-bit test.
const Lengths kRandomLengths[] = {
    {1, 2},        {2, 4},         {3, 8},         {5, 16},        {7, 64},
    {12, 32},      {13, 32},       {49, 128},      {50, 128},      {64, 128},
    {99, 256},     {100, 1024},    {101, 256},     {127, 256},     {128, 512},
    {500, 1024},   {501, 2048},    {1001, 4096},   {3000, 8192},   {4097, 16384},
    {5000, 16384}, {50000, 131072}, {100001, 262144},
};

// Special values: a few lengths of each method.
const Lengths kSpecialLengths[] = {{3, 8}, {13, 32}, {50, 128}, {101, 256}, {1001, 4096}};

class ChirpzPinTest : public testing::TestWithParam<PinRow> {};

// re/im beyond n and the working arrays start with leftovers, as in a reused
// scratch block: the results must not depend on them. Only re/im[0 .. n) are
// the kernel's output; the rest holds intermediate values. `run` is the
// kernel under test, called as chirpz_dft.
template <class Run>
void expect_frozen_bits(const PinRow &row, const Lengths &l, Run run) {
  const bool nan_alike = support::may_give_nan(row.kind);
  std::vector<double> re = support::random_values(l.m, 3000 + l.n);
  std::vector<double> im = support::random_values(l.m, 4000 + l.n);
  const std::vector<double> x_re = support::input_values(row.kind, l.n, 5000 + l.n);
  const std::vector<double> x_im = support::input_values(row.kind, l.n, 6000 + l.n);
  std::copy(x_re.begin(), x_re.end(), re.begin());
  std::copy(x_im.begin(), x_im.end(), im.begin());
  std::vector<double> got_re = re, got_im = im, want_re = re, want_im = im;
  std::vector<double> got_wr = support::random_values(l.m, 7000 + l.n), got_wi = got_wr;
  std::vector<double> want_wr = got_wr, want_wi = got_wr;

  ASSERT_EQ(run(got_re.data(), got_im.data(), got_wr.data(), got_wi.data(), l.n, l.m,
                row.direction),
            0)
      << "n = " << l.n << ", m = " << l.m;
  ASSERT_EQ(reference::chirpz_dft(want_re.data(), want_im.data(), want_wr.data(),
                                  want_wi.data(), l.n, l.m, row.direction),
            0);

  ASSERT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), l.n, nan_alike))
      << "n = " << l.n << ", m = " << l.m;
  ASSERT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), l.n, nan_alike))
      << "n = " << l.n << ", m = " << l.m;
}

TEST_P(ChirpzPinTest, SameBitsAsStraightforwardKernel) {
  const PinRow &row = GetParam();
  std::vector<Lengths> lengths(std::begin(kSpecialLengths), std::end(kSpecialLengths));
  if (row.kind == InputKind::random) {
    lengths.assign(std::begin(kRandomLengths), std::end(kRandomLengths));
  }
  for (const Lengths &l : lengths) {
    expect_frozen_bits(row, l, chirpz_dft);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// chirpz_dft_with: one table over what the callers vary. Each row's rooms are
// sized from the lengths; every row runs every input kind, both directions,
// on the lengths below, against the frozen kernel. A chirp kept wrongly (a
// lost index, a sine for a cosine, a sign), rotations made ahead wrongly, or
// an output below `rows` left unfinished changes bits here; writing past a
// room fails the checks of the row.

// Even lengths as "FFT" and "IFFT" run them (n/2 in E), odd ones (n in 2E),
// tight and loose ones, and the one-point transform.
const Lengths kOptionLengths[] = {{1, 2},      {3, 8},       {50, 128},  {101, 256},
                                  {500, 1024}, {1001, 4096}, {5000, 16384}};

// How large a room is, from the lengths: none; 3 doubles (one index and
// half of the next); half of what the option can use; all of it.
enum class Room { none, three, half, all };

// Which outputs the caller reads: all, the first n/2 + 1 (as "FFT" of an odd
// length), the first only.
enum class Rows { all, half, one };

struct OptionRow {
  const char *name;
  Room keep;   // all: 2 rows doubles; half: rows doubles
  Room spare;  // all: m/2 doubles; half: n + 1 doubles
  Rows rows;
  // A split recurrence of n, its table (n + 2 doubles) in work_re, as "FFT"
  // of an even length runs one.
  bool split = false;
};

const OptionRow kOptionRows[] = {
    {"none", Room::none, Room::none, Rows::all},
    {"keep_all", Room::all, Room::none, Rows::all},
    {"keep_half", Room::half, Room::none, Rows::all},
    {"keep_three", Room::three, Room::none, Rows::all},
    {"spare_all", Room::none, Room::all, Rows::all},
    {"spare_half", Room::none, Room::half, Rows::all},
    {"spare_three", Room::none, Room::three, Rows::all},
    {"rows_half", Room::none, Room::none, Rows::half},
    {"rows_one_keep_all", Room::all, Room::none, Rows::one},
    {"as_fft_odd", Room::all, Room::none, Rows::half},
    {"everything", Room::half, Room::half, Rows::half},
    {"split", Room::none, Room::none, Rows::all, true},
    {"as_fft_even", Room::all, Room::none, Rows::all, true},
    {"everything_and_split", Room::half, Room::half, Rows::half, true},
};

int rows_of(Rows r, int n) { return r == Rows::all ? n : r == Rows::half ? n / 2 + 1 : 1; }

int keep_room(Room r, int rows) {
  return r == Room::none ? 0 : r == Room::three ? 3 : r == Room::half ? rows : 2 * rows;
}

int spare_room(Room r, int n, int m) {
  return r == Room::none ? 0 : r == Room::three ? 3 : r == Room::half ? n + 1 : m / 2;
}

// Past each room a few guard values that no call may touch.
constexpr int kGuard = 4;
constexpr double kGuardValue = -1234.5;

// One input kind, direction and lengths: the input, the arrays as a reused
// scratch block holds them before the call, and the frozen kernel's result,
// made once and shared by every option row.
struct OptionCase {
  Lengths l;
  std::vector<double> x_re, x_im;
  std::vector<double> start_re, start_im, start_w;  // m values each
  std::vector<double> want_re, want_im;
};

void make_option_case(const PinRow &pin, const Lengths &l, OptionCase *out) {
  OptionCase &c = *out;
  c.l = l;
  c.x_re = support::input_values(pin.kind, l.n, 5000 + l.n);
  c.x_im = support::input_values(pin.kind, l.n, 6000 + l.n);
  c.start_re = support::random_values(l.m, 3000 + l.n);
  c.start_im = support::random_values(l.m, 4000 + l.n);
  c.start_w = support::random_values(l.m, 7000 + l.n);
  c.want_re = c.start_re;
  c.want_im = c.start_im;
  std::copy(c.x_re.begin(), c.x_re.end(), c.want_re.begin());
  std::copy(c.x_im.begin(), c.x_im.end(), c.want_im.begin());
  std::vector<double> want_wr = c.start_w, want_wi = c.start_w;
  ASSERT_EQ(reference::chirpz_dft(c.want_re.data(), c.want_im.data(), want_wr.data(),
                                  want_wi.data(), l.n, l.m, pin.direction),
            0)
      << "n = " << l.n << ", m = " << l.m;
}

// The row's call against the frozen kernel's result for one case.
void expect_option_row(const PinRow &pin, const OptionRow &row, const OptionCase &c) {
  const Lengths &l = c.l;
  SCOPED_TRACE(std::string(row.name) + ", n = " + std::to_string(l.n) + ", m = " +
               std::to_string(l.m));
  const bool nan_alike = support::may_give_nan(pin.kind);
  const int rows = rows_of(row.rows, l.n);
  const std::vector<double> &x_re = c.x_re, &x_im = c.x_im;
  const std::vector<double> &want_re = c.want_re, &want_im = c.want_im;
  std::vector<double> got_re = c.start_re, got_im = c.start_im;
  std::vector<double> got_wr = c.start_w, got_wi = c.start_w;

  // The call under test, the input in re/im.
  std::copy(x_re.begin(), x_re.end(), got_re.begin());
  std::copy(x_im.begin(), x_im.end(), got_im.begin());
  const int keep_doubles = keep_room(row.keep, rows);
  const int spare_doubles = spare_room(row.spare, l.n, l.m);
  std::vector<double> keep(static_cast<size_t>(keep_doubles + kGuard), kGuardValue);
  std::vector<double> spare(static_cast<size_t>(spare_doubles + kGuard), kGuardValue);

  chirpz_options options;
  options.rows = row.rows == Rows::all ? chirpz_options{}.rows : rows;
  if (row.keep != Room::none) {
    options.keep = keep.data();
    options.keep_room = keep_doubles;
  }
  if (row.spare != Room::none) {
    options.spare = spare.data();
    options.spare_room = spare_doubles;
  }
  // The split's table in work_re, which must hold it (all but n = 1 in 2).
  const bool split = row.split && l.n + 2 <= l.m;
  split_rotations rotations;
  if (split) {
    split_rotations_begin_table(&rotations, l.n, got_wr.data());
    options.split = &rotations;
  }
  ASSERT_EQ(chirpz_dft_with(got_re.data(), got_im.data(), got_wr.data(), got_wi.data(), l.n, l.m,
                            pin.direction, options),
            0);

  ASSERT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), rows, nan_alike));
  ASSERT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), rows, nan_alike));
  for (int g = 0; g < kGuard; ++g) {
    EXPECT_EQ(keep[static_cast<size_t>(keep_doubles + g)], kGuardValue) << "past keep, " << g;
    EXPECT_EQ(spare[static_cast<size_t>(spare_doubles + g)], kGuardValue) << "past spare, " << g;
  }
  if (split) {
    // Past the short transforms, and with no first-pass rotations made
    // ahead, the inverse transform takes every step: its first pass one per
    // offset of its own recurrence (m/4 of them, about n/2 or more), the
    // later passes what is left. What the recurrence made there is what it
    // makes alone.
    if (l.m > pow2::kShortLength && row.spare == Room::none) {
      EXPECT_EQ(rotations.done, rotations.steps);
    }
    split_rotations_finish(&rotations);
    std::vector<double> alone_table(static_cast<size_t>(l.n + 2), -7.0);
    split_rotations alone;
    split_rotations_begin_table(&alone, l.n, alone_table.data());
    split_rotations_finish(&alone);
    ASSERT_TRUE(reference::same_bits("split rotations", got_wr.data(), alone_table.data(),
                                     2 * alone.steps, false));
  }
}

class ChirpzOptionsPinTest : public testing::TestWithParam<PinRow> {};

TEST_P(ChirpzOptionsPinTest, EveryOptionRowSameBitsAsStraightforwardKernel) {
  const PinRow &pin = GetParam();
  for (const Lengths &l : kOptionLengths) {
    OptionCase c;
    ASSERT_NO_FATAL_FAILURE(make_option_case(pin, l, &c));
    for (const OptionRow &row : kOptionRows) {
      expect_option_row(pin, row, c);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChirpzOptionsPinTest,
                         testing::ValuesIn(reference::pin_rows("forward", "inverse")),
                         reference::pin_row_name);

INSTANTIATE_TEST_SUITE_P(Rows, ChirpzPinTest, testing::ValuesIn(reference::pin_rows("forward", "inverse")),
                         reference::pin_row_name);

}  // namespace

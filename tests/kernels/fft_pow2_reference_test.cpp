// fft_pow2 against the frozen straightforward kernel, bit for bit: every power
// of two from 2 to 2^20, both directions, on random values and on the special
// values where a changed order of operations shows first. Any change of an
// operation, operand or grouping (a regrouped rotation step, a dropped
// magnitude correction, a fused multiply-add) changes bits here, however
// small its effect on accuracy. Every way of running it (one table of
// option rows) is held to the same bits.
#include "kernels/fft_pow2.h"
#include "kernels/fft_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/reference/pin_rows.h"
#include "tests/reference/reference_kernels.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"

namespace {

using reference::PinRow;
using support::InputKind;

// A row: an input kind, a direction and the lengths it runs. Random values
// run every length up to 2^20, those past 2^16 in rows of their own
// ("random_forward_long", ...), which an emulated run leaves out
// (tests/kernels/CMakeLists.txt). The special kinds run every length up to
// 2^12 and then 2^15, past the point where a pass's offsets no longer fit a
// cache-sized block: their interest is the operand order of each butterfly,
// which every length exercises alike, and at 2^20 the frozen kernel would
// cost a second a kind on subnormals, thirty under qemu-i386.
struct LengthRow {
  PinRow pin;
  std::vector<int> lengths;
};

std::vector<int> powers_of_two(int first_exponent, int last_exponent) {
  std::vector<int> out;
  for (int e = first_exponent; e <= last_exponent; ++e) out.push_back(1 << e);
  return out;
}

std::vector<LengthRow> length_rows() {
  std::vector<LengthRow> rows;
  for (const PinRow &pin : reference::pin_rows("forward", "inverse")) {
    if (pin.kind == InputKind::random) {
      rows.push_back({pin, powers_of_two(1, 16)});
      rows.push_back({{pin.why + "_long", pin.kind, pin.direction}, powers_of_two(17, 20)});
    } else {
      std::vector<int> lengths = powers_of_two(1, 12);
      lengths.push_back(1 << 15);
      rows.push_back({pin, lengths});
    }
  }
  return rows;
}

void PrintTo(const LengthRow &row, std::ostream *os) { *os << row.pin.why; }

// The ways the module's callers run the transform (fft_pow2_options), each
// held to fft_pow2's bits. The first pass's rotations made ahead are always
// of direction +1 and give the same bits in either direction. With
// `second`, a second sequence of other values goes through the same call
// and is held to fft_pow2's bits on its own values.
enum class Way {
  plain,            // fft_pow2 itself
  given_all,        // every first-pass rotation made ahead, half of them
                    // stepped; the later passes' recurrences made for the
                    // row's direction, left half done
  given_eighth,     // the first eighth of the offsets made ahead (the
                    // recurrence goes on from there); later passes' made
                    // for the other direction, which must be left alone
  pairs_and_split,  // the input as (re, im) pairs, the arrays holding other
                    // values; the split's recurrence beside it, as "FFT"
                    // runs it, which must make the values it makes alone
  unordered,        // the passes, then fft_pow2_reorder
  into_pairs,       // the reordering out of place, into (re, im) pairs
  all_together,     // pairs, rotations made ahead and into pairs at once
};

struct OptionRow {
  const char *name;
  Way way;
  bool second = false;
};

const OptionRow kOptionRows[] = {
    {"plain", Way::plain},
    {"given_all", Way::given_all},
    {"given_eighth", Way::given_eighth},
    {"pairs_and_split", Way::pairs_and_split},
    {"unordered_then_reorder", Way::unordered},
    {"into_pairs", Way::into_pairs},
    {"all_together", Way::all_together},
    // As the chirp-z transform runs its filter and input.
    {"second_unordered", Way::unordered, true},
    {"second_given_all", Way::given_all, true},
    {"second_given_eighth", Way::given_eighth, true},
    {"second_pairs_and_split", Way::pairs_and_split, true},
    {"second_all_together", Way::all_together, true},
};

// The rotations made ahead for `way`, in `first` (tables in the vectors).
void make_ahead(Way way, int n, int direction, std::vector<double> *table,
                std::vector<double> *later_tables, fft_first_rotations *first,
                fft_later_rotations *later) {
  const bool all = way != Way::given_eighth;
  const int room = all ? n / 2 : n / 16 + 2;
  table->assign(room, 0.0);
  fft_first_rotations_begin(first, n, table->data(), room);
  for (int step = 0; step < first->count / 2; ++step) (void)fft_first_rotations_step(first);
  later_tables->assign(n / 2 + 2048, 7.0);
  const int later_room = static_cast<int>(later_tables->size());
  fft_later_rotations_begin(later, n, all ? direction : -direction, later_tables->data(),
                            later_room);
  if (all) {
    int steps = 0;  // counted on a run to the end, then begun again
    while (fft_later_rotations_advance(later)) ++steps;
    fft_later_rotations_begin(later, n, direction, later_tables->data(), later_room);
    for (int step = 0; step < steps / 2; ++step) (void)fft_later_rotations_advance(later);
  } else {
    while (fft_later_rotations_advance(later)) {
    }
  }
  first->later = later;
}

// One length's inputs and the frozen kernel's results for them, made once
// and shared by every option row: the straightforward kernel and the inputs
// cost many times what the transform under test does.
struct LengthCase {
  int n = 0;
  std::vector<double> re, im, want_re, want_im;
  // The second sequence, for the rows that run one.
  std::vector<double> second_re, second_im, second_want_re, second_want_im;
  std::vector<double> pairs;  // re and im as (re, im) pairs
};

// The arrays an option row works in, kept from row to row: fresh ones of a
// megabyte each would cost more in page faults than the transform does.
struct Work {
  std::vector<double> got_re, got_im, second_re, second_im, pairs, out;
  std::vector<double> table, later_tables, split_table, alone_table;
};

void make_case(const PinRow &row, int n, LengthCase *out) {
  LengthCase &c = *out;
  c.n = n;
  c.re = support::input_values(row.kind, n, 1000 + n);
  c.im = support::input_values(row.kind, n, 2000 + n);
  c.want_re = c.re;
  c.want_im = c.im;
  ASSERT_EQ(reference::fft_pow2(c.want_re.data(), c.want_im.data(), n, row.direction), 0);
  c.second_re = support::input_values(row.kind, n, 3000 + n);
  c.second_im = support::input_values(row.kind, n, 4000 + n);
  c.second_want_re = c.second_re;
  c.second_want_im = c.second_im;
  ASSERT_EQ(reference::fft_pow2(c.second_want_re.data(), c.second_want_im.data(), n,
                                row.direction),
            0);
  c.pairs.resize(2 * static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    c.pairs[2 * j] = c.re[j];
    c.pairs[2 * j + 1] = c.im[j];
  }
}

// Runs one option row on one length and holds it to the frozen kernel's bits.
void check_option_row(const PinRow &row, const OptionRow &option, const LengthCase &c,
                      Work *work) {
  const int n = c.n;
  const Way way = option.way;
  const bool second = option.second;
  const bool nan_alike = support::may_give_nan(row.kind);
  const bool ahead = way == Way::given_all || way == Way::given_eighth || way == Way::all_together;
  const bool from_pairs = way == Way::pairs_and_split || way == Way::all_together;
  const bool to_pairs = way == Way::into_pairs || way == Way::all_together;

  std::vector<double> &got_re = work->got_re, &got_im = work->got_im;
  std::vector<double> &second_re = work->second_re, &second_im = work->second_im;
  std::vector<double> &pairs = work->pairs;
  got_re = c.re;
  got_im = c.im;
  second_re = c.second_re;
  second_im = c.second_im;
  pairs = c.pairs;
  fft_pow2_options options;
  if (from_pairs) {
    options.pairs = pairs.data();
    got_re.assign(n, 7.0);  // must all be replaced
    got_im.assign(n, -7.0);
  }
  std::vector<double> &table = work->table, &later_tables = work->later_tables;
  fft_first_rotations first;
  static fft_later_rotations later;  // 3 KB: not on the test's stack
  if (ahead) {
    make_ahead(way, n, row.direction, &table, &later_tables, &first, &later);
    // Made for every length past the short transforms.
    ASSERT_EQ(later.n, n > pow2::kShortLength ? n : 0);
    options.first = &first;
  }
  std::vector<double> &split_table = work->split_table;
  split_table.assign(n + 2, 7.0);
  static split_rotations split;  // 8 KB: not on the test's stack
  if (way == Way::pairs_and_split) {
    split_rotations_begin_table(&split, n, split_table.data());
    options.split = &split;
  }
  std::vector<double> &out = work->out;
  out.assign(2 * static_cast<size_t>(n), 9.0);
  if (to_pairs) options.into_pairs = out.data();
  options.unordered = way == Way::unordered;
  if (second) options.second = {second_re.data(), second_im.data()};

  if (way == Way::plain) {
    ASSERT_EQ(fft_pow2(got_re.data(), got_im.data(), n, row.direction), 0);
  } else {
    ASSERT_EQ(fft_pow2_with(got_re.data(), got_im.data(), n, row.direction, options), 0);
  }
  if (way == Way::unordered) {
    fft_pow2_reorder(got_re.data(), got_im.data(), n);
    if (second) fft_pow2_reorder(second_re.data(), second_im.data(), n);
  }
  if (to_pairs) {
    for (int k = 0; k < n; ++k) {
      got_re[k] = out[2 * k];
      got_im[k] = out[2 * k + 1];
    }
  }
  ASSERT_TRUE(reference::same_bits("re", got_re.data(), c.want_re.data(), n, nan_alike));
  ASSERT_TRUE(reference::same_bits("im", got_im.data(), c.want_im.data(), n, nan_alike));
  if (second) {
    ASSERT_TRUE(reference::same_bits("second re", second_re.data(), c.second_want_re.data(), n,
                                     nan_alike));
    ASSERT_TRUE(reference::same_bits("second im", second_im.data(), c.second_want_im.data(), n,
                                     nan_alike));
  }

  if (way == Way::pairs_and_split) {
    while (split_rotations_step(&split)) {
    }
    std::vector<double> &alone_table = work->alone_table;
    alone_table.assign(n + 2, -7.0);
    static split_rotations alone;
    split_rotations_begin_table(&alone, n, alone_table.data());
    while (split_rotations_step(&alone)) {
    }
    ASSERT_TRUE(reference::same_bits("split rotations", split_table.data(), alone_table.data(),
                                     n + 2, false));
  }
}

// A row is an input kind and a direction; every option row runs on each of
// its lengths, and a failure names the length and the option row.
class FftPow2PinTest : public testing::TestWithParam<LengthRow> {};

TEST_P(FftPow2PinTest, EveryOptionRowSameBitsAsStraightforwardKernel) {
  const PinRow &row = GetParam().pin;
  Work work;
  for (int n : GetParam().lengths) {
    SCOPED_TRACE("n = " + std::to_string(n));
    LengthCase c;
    ASSERT_NO_FATAL_FAILURE(make_case(row, n, &c));
    for (const OptionRow &option : kOptionRows) {
      SCOPED_TRACE(std::string("option row ") + option.name);
      ASSERT_NO_FATAL_FAILURE(check_option_row(row, option, c, &work));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FftPow2PinTest, testing::ValuesIn(length_rows()),
                         [](const testing::TestParamInfo<LengthRow> &info) {
                           return info.param.pin.why;
                         });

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
    ASSERT_EQ(fft_pow2_with(got_re.data(), got_im.data(), n, +1, {.first = &first}), 0);
    EXPECT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), n, false))
        << "first pass's table for " << first_length;
    EXPECT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), n, false))
        << "first pass's table for " << first_length;
  }
}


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

// chirpz_dft against the frozen straightforward kernel, bit for bit, for a
// spread of lengths (n, m): the ones the entries pass (n/2 in E for even n, n
// in 2E for odd n of 100 and more), tight ones (m = 2n), loose ones, both
// directions, random and special values. A reduced or regrouped chirp angle,
// a reordered product or postmultiplication, or any change inside the three
// power-of-two transforms changes bits here.
#include "kernels/chirpz_dft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reference/pin_rows.h"
#include "tests/reference/reference_kernels.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"
#include "tests/support/step_counter.h"

namespace {

using reference::PinRow;
using support::count_step;
using support::InputKind;
using support::StepCounter;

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

// The two-part form (the chirp first, with a caller's recurrence stepped
// beside it, then the transform taking the chirp from the working arrays)
// against the frozen kernel: a part that evaluates the chirp differently,
// loses an index, or lets the caller's steps touch the arrays changes bits.
// The even lengths the "IFFT" entry runs this way and a few others.
const Lengths kTwoPartLengths[] = {{1, 2}, {3, 8}, {50, 128}, {101, 256}, {500, 1024}, {5000, 16384}};

// Both parts with and without the transforms' first-pass rotations made
// beside the chirp (on spare room, as the entries give them).
TEST_P(ChirpzPinTest, TwoPartsSameBitsAsStraightforwardKernel) {
  const PinRow &row = GetParam();
  for (bool made_ahead : {false, true}) {
    for (const Lengths &l : kTwoPartLengths) {
      StepCounter counter;
      const int steps = l.n / 2 + 1;  // fewer than the indices, as the merge's
      std::vector<double> spare(l.m / 2 + 1);
      fft_first_rotations first;
      fft_first_rotations_begin(&first, l.m, spare.data(), static_cast<int>(spare.size()));
      fft_first_rotations *given = made_ahead ? &first : nullptr;
      expect_frozen_bits(row, l,
                         [&](double *re, double *im, double *wr, double *wi, int n, int m, int d) {
                           chirpz_chirp(wr, wi, n, fft_side_chain{count_step, &counter, steps},
                                        given);
                           return chirpz_dft_with_chirp(re, im, wr, wi, n, m, d, given);
                         });
      if (testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(counter.taken, steps) << "n = " << l.n;
    }
  }
}

// The one-part form with spare room for the first-pass rotations and a
// caller's recurrence beside it, as the entries run it: room for all of
// them (even lengths), for the first ones only (odd lengths: n + 1 doubles
// of m/2), for a few, and for none.
TEST_P(ChirpzPinTest, SpareRoomSameBitsAsStraightforwardKernel) {
  const PinRow &row = GetParam();
  for (const Lengths &l : kTwoPartLengths) {
    for (int room : {l.m / 2, l.n + 1, l.m / 16, 3}) {
      StepCounter counter;
      const int steps = l.n / 2 + 1;
      std::vector<double> spare(room);
      expect_frozen_bits(row, l,
                         [&](double *re, double *im, double *wr, double *wi, int n, int m, int d) {
                           return chirpz_dft_beside(re, im, wr, wi, n, m, d,
                                                    fft_side_chain{count_step, &counter, steps},
                                                    spare.data(), room);
                         });
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChirpzPinTest, testing::ValuesIn(reference::pin_rows("forward", "inverse")),
                         reference::pin_row_name);

}  // namespace

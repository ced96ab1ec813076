// The digit reversal alone, against a plain digit-by-digit reversal written
// here: after the call, position q holds what position rev(q) held, every
// bit of it. The whole-transform tests see the permutation only through
// transforms up to 2^20 on 16-byte aligned arrays, and only on the vector
// path of the CPU they run on; these rows add longer factor lists, arrays
// that start mid-vector, both paths (SSE2 and AVX2), and NaN payloads and
// signed zeros that only a pure move keeps.
#include "kernels/digit_reversal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kernels/fft_pow2.h"
#include "tests/support/bits.h"

namespace {

// rev(p) for the factor list f[0 .. count) (f[0] the most significant
// digit): write p's digits out, read them back in reverse order.
int64_t reversed(int64_t p, const int32_t *f, int count) {
  int64_t digit[33];
  for (int j = count - 1; j >= 0; --j) {
    digit[j] = p % f[j];
    p /= f[j];
  }
  int64_t r = 0;
  for (int j = 0; j < count; ++j) r = r * f[j] + digit[count - 1 - j];
  return r;
}

// What position p holds before the call: its index as a number in re, and in
// im a NaN whose payload is the index (a negative zero at 0), so that
// arithmetic on the way would show (x + 0.0 turns -0 into +0; a trip through
// float or the x87 stack changes payload bits).
double re_before(int64_t p) { return static_cast<double>(p); }
double im_before(int64_t p) {
  const uint64_t pattern = p == 0 ? 0x8000000000000000u : 0x7FF8000000000000u | static_cast<uint64_t>(p);
  return std::bit_cast<double>(pattern);
}

struct LengthRow {
  int exponent;
  const char *why;
};

void PrintTo(const LengthRow &row, std::ostream *os) { *os << "n = 2^" << row.exponent << ": " << row.why; }

class DigitReversalTest : public testing::TestWithParam<LengthRow> {
 protected:
  // n and its factor list.
  void SetUp() override {
    n = 1 << GetParam().exponent;
    int32_t kt = 0;
    count = fft_factor(n, f, &kt);
    ASSERT_GT(count, 0);
  }

  // Whether position q of re and im (values `stride` doubles apart) holds
  // what position rev(q) held, for every q.
  testing::AssertionResult holds_reversed(const double *re, const double *im, int stride) const {
    for (int64_t q = 0; q < n; ++q) {
      const int64_t from = reversed(q, f, count);
      if (support::bits(re[q * stride]) != support::bits(re_before(from)))
        return testing::AssertionFailure() << "re at " << q;
      if (support::bits(im[q * stride]) != support::bits(im_before(from)))
        return testing::AssertionFailure() << "im at " << q;
    }
    return testing::AssertionSuccess();
  }

  int n = 0;
  int32_t f[33] = {};
  int count = 0;
};

TEST_P(DigitReversalTest, EveryPositionReceivesItsReversedPosition) {
  // offset 1: the arrays start 8 bytes past a vector boundary.
  for (int offset : {0, 1}) {
    for (int path : {kReversalSse2, kReversalAvx2}) {
      std::vector<double> re_store(n + 1), im_store(n + 1);
      double *re = re_store.data() + offset;
      double *im = im_store.data() + offset;
      for (int64_t p = 0; p < n; ++p) {
        re[p] = re_before(p);
        im[p] = im_before(p);
      }
      digit_reversal_on(re, im, n, f, count, path);
      ASSERT_TRUE(holds_reversed(re, im, 1)) << "offset " << offset << ", path " << path;
    }
  }
}

// Out of place into (re, im) pairs: pair q holds what position rev(q) held.
TEST_P(DigitReversalTest, ToPairsEveryPairReceivesItsReversedPosition) {
  std::vector<double> re(n), im(n);
  for (int64_t p = 0; p < n; ++p) {
    re[p] = re_before(p);
    im[p] = im_before(p);
  }
  // offset 1: the pairs start 8 bytes past a vector boundary.
  for (int offset : {0, 1}) {
    for (int path : {kReversalSse2, kReversalAvx2}) {
      std::vector<double> store(2 * static_cast<size_t>(n) + 1);
      double *pairs = store.data() + offset;
      digit_reversal_to_pairs_on(re.data(), im.data(), n, f, count, pairs, path);
      ASSERT_TRUE(holds_reversed(pairs, pairs + 1, 2)) << "offset " << offset << ", path " << path;
    }
  }
}

// Factor lists: 4s, and in the middle one 2 (odd exponent), two (2 mod 4) or
// three (3 mod 4).
const LengthRow kLengths[] = {
    {1, "n = 2: nothing moves"},
    {2, "2 x 2 tile, one middle value"},
    {3, "2 x 2 tiles around a centre 2 (odd digit count)"},
    {4, "4 x 4 tile that is its own partner"},
    {5, "4 x 4 tiles around a centre 2"},
    {6, "8 x 8 tile of a 4 and a 2: its row and column orders are inverses, not equal"},
    {7, "8 x 8 tiles of a 4 and a 2 around a centre 2"},
    {8, "one 16 x 16 tile, transposed in place"},
    {9, "16 x 16 tiles around a centre 2, each its own partner"},
    {10, "the first 16 x 16 tiles exchanged with a partner"},
    {11, "three middle 2s"},
    {12, "rows 2 KB apart"},
    {13, "rows 4 KB apart: the first length whose rows share cache sets"},
    {14, "a middle 4 between the tile digits"},
    {17, "long middle list with a centre 2"},
    {19, "11 factors, three middle 2s"},
    {21, "rows 1 MB apart: beyond the transforms the tests run"},
};

INSTANTIATE_TEST_SUITE_P(Lengths, DigitReversalTest, testing::ValuesIn(kLengths),
                         [](const testing::TestParamInfo<LengthRow> &info) {
                           return "n_2_" + std::to_string(info.param.exponent);
                         });

}  // namespace

// chirpz_dft_with's `rows`: the outputs below it are those of the whole
// transform, bit for bit, for odd and even lengths, both directions, with
// and without room for the first-pass rotations and for the chirp; the
// outputs from `rows` on are left unfinished; refusals are the whole
// transform's.
#include "kernels/chirpz_dft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/random_values.h"

namespace {

using support::bits;

struct RowsRow {
  const char *name;
  int n;
  int m;     // a power of two at least 2n - 1
  int rows;  // before clamping
  bool room;  // room for every first-pass rotation (m/2 doubles), else for n + 1
  bool keep;  // room to keep the chirp of the outputs taken
};

// One call's arrays: input from the seed, m doubles each.
struct Arrays {
  std::vector<double> re, im, work_re, work_im, spare, keep;
};

Arrays arrays_for(const RowsRow &row, uint64_t seed) {
  Arrays a;
  a.re = support::random_values(static_cast<size_t>(row.m), seed);
  a.im = support::random_values(static_cast<size_t>(row.m), seed + 1);
  a.work_re.assign(static_cast<size_t>(row.m), 0.0);
  a.work_im.assign(static_cast<size_t>(row.m), 0.0);
  a.spare.assign(static_cast<size_t>(row.room ? row.m / 2 : row.n + 1), 0.0);
  a.keep.assign(static_cast<size_t>(2 * row.n), 0.0);
  return a;
}

class ChirpzFirstRowsTest : public testing::TestWithParam<RowsRow> {};

TEST_P(ChirpzFirstRowsTest, OutputsBelowRowsAreTheWholeTransformsBits) {
  const RowsRow &row = GetParam();
  const int taken = row.rows < 0 ? 0 : row.rows > row.n ? row.n : row.rows;
  for (int direction : {+1, -1}) {
    Arrays whole = arrays_for(row, 7);
    Arrays part = arrays_for(row, 7);
    chirpz_options whole_options;
    whole_options.spare = whole.spare.data();
    whole_options.spare_room = static_cast<int>(whole.spare.size());
    chirpz_options part_options = whole_options;
    part_options.spare = part.spare.data();
    part_options.rows = row.rows;
    if (row.keep) {
      part_options.keep = part.keep.data();
      part_options.keep_room = 2 * (taken > 0 ? taken : 0);
    }
    ASSERT_EQ(chirpz_dft_with(whole.re.data(), whole.im.data(), whole.work_re.data(),
                              whole.work_im.data(), row.n, row.m, direction, whole_options),
              0);
    ASSERT_EQ(chirpz_dft_with(part.re.data(), part.im.data(), part.work_re.data(),
                              part.work_im.data(), row.n, row.m, direction, part_options),
              0);
    for (int k = 0; k < taken; ++k) {
      ASSERT_EQ(bits(part.re[k]), bits(whole.re[k])) << row.name << " dir " << direction << " k " << k;
      ASSERT_EQ(bits(part.im[k]), bits(whole.im[k])) << row.name << " dir " << direction << " k " << k;
    }
    // The outputs past `rows` did not get their last product: they still
    // hold m times the finished value's magnitude or so, not the value.
    int unfinished = 0;
    for (int k = taken; k < row.n; ++k)
      unfinished += bits(part.re[k]) != bits(whole.re[k]) || bits(part.im[k]) != bits(whole.im[k]);
    EXPECT_EQ(unfinished, row.n - taken) << row.name << " dir " << direction;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ChirpzFirstRowsTest,
    testing::Values(RowsRow{"odd101_half", 101, 256, 51, false, false},
                    RowsRow{"odd101_half_all_room", 101, 256, 51, true, false},
                    RowsRow{"odd101_one", 101, 256, 1, false, false},
                    RowsRow{"odd101_all_but_one", 101, 256, 100, false, false},
                    RowsRow{"odd101_all", 101, 256, 101, false, false},
                    RowsRow{"odd101_above_n", 101, 256, 500, false, false},
                    RowsRow{"odd101_none", 101, 256, 0, false, false},
                    RowsRow{"odd101_negative", 101, 256, -3, false, false},
                    RowsRow{"odd1001_half", 1001, 2048, 501, false, false},
                    RowsRow{"odd7_half", 7, 16, 4, false, false},
                    RowsRow{"even500_half", 500, 1024, 251, true, false},
                    RowsRow{"one_point", 1, 2, 1, false, false},
                    RowsRow{"odd101_half_keep", 101, 256, 51, false, true},
                    RowsRow{"odd1001_half_keep", 1001, 2048, 501, false, true},
                    RowsRow{"odd101_one_keep", 101, 256, 1, false, true},
                    RowsRow{"even500_half_keep", 500, 1024, 251, true, true}),
    [](const testing::TestParamInfo<RowsRow> &info) { return std::string(info.param.name); });

// The lengths the whole transform refuses are refused alike, with its code,
// and nothing is touched.
TEST(ChirpzFirstRows, RefusesAsTheWholeTransform) {
  struct Case {
    int n, m;
  };
  for (const Case c : {Case{0, 4}, Case{5, 8}, Case{3, 1}, Case{-2, 8}}) {
    std::vector<double> re(8, 1.5), im(8, -2.5), wr(8, 3.5), wi(8, 4.5), spare(8, 5.5);
    const std::vector<double> before = re;
    std::vector<double> re2 = re, im2 = im, wr2 = wr, wi2 = wi, spare2 = spare;
    chirpz_options whole_options;
    whole_options.spare = spare2.data();
    whole_options.spare_room = 8;
    chirpz_options part_options = whole_options;
    part_options.spare = spare.data();
    part_options.rows = 1;
    const int whole = chirpz_dft_with(re2.data(), im2.data(), wr2.data(), wi2.data(), c.n, c.m,
                                      +1, whole_options);
    const int part = chirpz_dft_with(re.data(), im.data(), wr.data(), wi.data(), c.n, c.m, +1,
                                     part_options);
    EXPECT_NE(whole, 0) << c.n << " " << c.m;
    EXPECT_EQ(part, whole) << c.n << " " << c.m;
    EXPECT_EQ(re, before);
    EXPECT_EQ(spare, std::vector<double>(8, 5.5));
  }
}

}  // namespace

// real_split_merge_with refuses an options record that mixes the sweep's
// ways: the rows fix the direction, and rotations kept in a table go with
// the rows they are read beside. Such a call must touch nothing: a sweep
// run the wrong way (or in place beside a table meant for rows) would write
// values that no transform asked for over the caller's arrays and rows.
#include "kernels/real_split_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/random_values.h"

namespace {

using support::bits;

enum class Mix {
  from_rows_forward,       // rows read by the inverse sweep, direction +1
  into_rows_inverse,       // rows written by the forward sweep, direction -1
  into_rows_no_rotations,  // into rows without the table they are read beside
  table_in_place,          // a table of rotations without rows to write
};

struct MixRow {
  const char *name;
  Mix mix;
};

const MixRow kMixRows[] = {
    {"from_rows_forward", Mix::from_rows_forward},
    {"into_rows_inverse", Mix::into_rows_inverse},
    {"into_rows_without_rotations", Mix::into_rows_no_rotations},
    {"table_rotations_in_place", Mix::table_in_place},
};

class SplitOptionsRefusalTest : public testing::TestWithParam<MixRow> {};

TEST_P(SplitOptionsRefusalTest, NothingTouched) {
  const Mix mix = GetParam().mix;
  const int n = 64;
  const size_t len = n + 1;
  const std::vector<double> re0 = support::random_values(len, 51);
  const std::vector<double> im0 = support::random_values(len, 52);
  const std::vector<double> rows0 = support::random_values(2 * len, 53);
  std::vector<double> re = re0, im = im0, rows = rows0;
  std::vector<double> table(2 * len, 0.0);
  static split_rotations rotations;  // 8 KB: not on the test's stack
  split_rotations_begin_table(&rotations, n, table.data());
  real_split_options options;
  int direction = 1;
  switch (mix) {
    case Mix::from_rows_forward:
      options.from_rows = rows.data();
      break;
    case Mix::into_rows_inverse:
      options.rotations = &rotations;
      options.into_rows = rows.data();
      direction = -1;
      break;
    case Mix::into_rows_no_rotations:
      options.into_rows = rows.data();
      break;
    case Mix::table_in_place:
      options.rotations = &rotations;
      break;
  }
  real_split_merge_with(re.data(), im.data(), n, direction, options);
  for (size_t i = 0; i < len; ++i) {
    ASSERT_EQ(bits(re[i]), bits(re0[i])) << "re[" << i << "]";
    ASSERT_EQ(bits(im[i]), bits(im0[i])) << "im[" << i << "]";
  }
  for (size_t i = 0; i < rows.size(); ++i)
    ASSERT_EQ(bits(rows[i]), bits(rows0[i])) << "rows[" << i << "]";
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitOptionsRefusalTest, testing::ValuesIn(kMixRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

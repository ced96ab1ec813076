// The length sentence every host gives when IFFT (S, n) comes back with
// another length: the two lengths the module can make from the rows are
// what tells the user which n would have worked.
#include <gtest/gtest.h>

#include <string>

#include "hostcore/messages.h"

namespace {

struct MismatchRow {
  const char *name;
  std::size_t wanted, made, rows;
  const char *lengths;  // the part naming what the rows can give
  const char *reason;
};

const MismatchRow kMismatches[] = {
    {"odd_length_read_as_even", 5, 4, 3,
     "from 3 rows the module makes 5 values when the last imaginary part is nonzero and 4 when it is zero",
     "an odd length whose last imaginary part is exactly 0 cannot be told from the even length one shorter"},
    {"length_beyond_the_rows", 12, 8, 5,
     "from 5 rows the module makes 9 values when the last imaginary part is nonzero and 8 when it is zero",
     "this spectrum does not fit that length"},
    // An odd length the rows cannot hold is not the zero-imaginary case.
    {"odd_length_beyond_the_rows", 7, 4, 3,
     "from 3 rows the module makes 5 values when the last imaginary part is nonzero and 4 when it is zero",
     "so this spectrum does not fit that length"},
    // One row always gives one value back: there is no second length to name.
    {"one_row", 4, 1, 1, "from 1 row the module makes 1 value", "so this spectrum does not fit that length"},
};

class LengthMismatch : public ::testing::TestWithParam<MismatchRow> {};

TEST_P(LengthMismatch, NamesBothLengthsTheRowsGiveAndWhy) {
  const MismatchRow &row = GetParam();
  const std::string text = hostcore::length_mismatch(row.wanted, row.made, row.rows);
  const std::string head = "the spectrum is of a signal of " + std::to_string(row.wanted) +
                           " values, but IFFT returned " + std::to_string(row.made) + ": ";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find(row.lengths), std::string::npos) << text;
  EXPECT_NE(text.find(row.reason), std::string::npos) << text;
  // The advice to append a zero belongs to the odd length the rows hold, and only there.
  const bool odd_case = row.wanted == 2 * row.rows - 1;
  EXPECT_EQ(text.find("a zero appended") != std::string::npos, odd_case) << text;
}

INSTANTIATE_TEST_SUITE_P(Rows, LengthMismatch, ::testing::ValuesIn(kMismatches),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

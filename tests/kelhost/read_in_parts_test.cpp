// A text read in parts on threads gives what one thread reads of it: the
// same success, values bit for bit, and the same error at the same place,
// wherever the cuts fall. The rows are texts whose cuts fuzz_numbers found
// misplaced, or their kind; each is read with every part size from a byte
// up, so that each line end is a cut once.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "kelhost/read_csv.h"
#include "kelhost/read_table.h"
#include "tests/support/bits.h"

namespace {

struct PartsRow {
  const char *name;
  std::string text;
  bool reads;          // on one thread
  std::size_t values;  // how many it reads (before the error, when it fails)
};

void PrintTo(const PartsRow &row, std::ostream *out) { *out << row.name; }

std::string lines_of(const char *line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

std::vector<PartsRow> parts_rows() {
  return {
      // A comment's quote opens no field: the quoted cell that holds a new
      // line after it must not be cut there.
      {"quote_in_comment_before_cell_over_two_lines",
       lines_of("1;2\n", 6) + "# say \"hi\n\"5\n\";1\n" + lines_of("3;4\n", 6), true, 26},
      {"quote_in_trailing_comment", lines_of("1;2\n", 4) + "7;8 # \"\n\"5\n\";1\n" + lines_of("3;4\n", 4), true, 20},
      {"quote_in_comment_then_unclosed_cell",
       "\"a\";\"b\"\n\"0\";0\n\"1\";1\n\"2\";2#\xff\xff\xff\xff" "3\";3\n\"4\";4\n\"5\";5\n\"6\";6\n\"7\";7\n\"x\ny\";1\n",
       false, 14},
  };
}

class ReadInParts : public testing::TestWithParam<PartsRow> {};

TEST_P(ReadInParts, GivesWhatOneThreadReads) {
  const PartsRow &row = GetParam();
  if (!kelhost::quoted_fields_available()) GTEST_SKIP() << "built without libcsv";
  kelhost::TableRules rules;
  rules.part_bytes = std::numeric_limits<std::size_t>::max();
  kelhost::Table one;
  kelhost::ReadError error_one;
  ASSERT_EQ(kelhost::read_table(row.text, rules, &one, &error_one), row.reads) << error_one.message;
  ASSERT_EQ(one.values.size(), row.values);
  for (std::size_t part_bytes = 1; part_bytes <= row.text.size(); ++part_bytes) {
    rules.part_bytes = part_bytes;
    kelhost::Table parts;
    kelhost::ReadError error_parts;
    EXPECT_EQ(kelhost::read_table(row.text, rules, &parts, &error_parts), row.reads)
        << "parts of " << part_bytes << " bytes: " << error_parts.message;
    EXPECT_EQ(error_parts.line, error_one.line) << "parts of " << part_bytes << " bytes";
    EXPECT_EQ(error_parts.column, error_one.column) << "parts of " << part_bytes << " bytes";
    EXPECT_EQ(error_parts.message, error_one.message) << "parts of " << part_bytes << " bytes";
    ASSERT_EQ(parts.values.size(), one.values.size()) << "parts of " << part_bytes << " bytes";
    for (std::size_t i = 0; i < one.values.size(); ++i)
      EXPECT_EQ(support::bits(parts.values[i]), support::bits(one.values[i])) << "value " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadInParts, testing::ValuesIn(parts_rows()),
                         [](const testing::TestParamInfo<PartsRow> &info) { return std::string(info.param.name); });

}  // namespace

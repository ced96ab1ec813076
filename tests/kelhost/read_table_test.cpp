// The table reader: the head of a text (comments, "# n = N", a header line
// of names) and the shape of the lines that follow, with line numbers
// counted in the whole text.
#include "kelhost/read_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using kelhost::LineEnd;
using kelhost::Table;

struct TableCase {
  const char *name;
  std::string text;
  bool skip_header;
  std::vector<double> values;
  std::vector<std::size_t> line_numbers;  // of the lines that hold values
  std::vector<std::size_t> line_counts;   // values on each of them
  std::vector<std::string> names;
  std::optional<std::size_t> length;
  const char *why;
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class ReadsTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReadsTables, HeadAndShape) {
  const TableCase &c = GetParam();
  SCOPED_TRACE(c.why);
  Table table;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_table(c.text, c.skip_header, &table, &error)) << error.line << ": " << error.message;
  if (c.values.empty()) {
    EXPECT_EQ(table.values.size(), c.line_counts.size()) << "one value a line";
  } else {
    EXPECT_EQ(table.values, c.values);
  }
  std::vector<std::size_t> numbers, counts;
  std::size_t start = 0;
  for (const LineEnd &end : table.lines) {
    numbers.push_back(end.line);
    counts.push_back(end.end - start);
    start = end.end;
  }
  EXPECT_EQ(numbers, c.line_numbers);
  EXPECT_EQ(counts, c.line_counts);
  EXPECT_EQ(table.names, c.names);
  EXPECT_EQ(table.length_note, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadsTables,
    ::testing::Values(
        TableCase{"Column", "1\n2\n\n3\n", false, {1, 2, 3}, {1, 2, 4}, {1, 1, 1}, {}, {}, "blank lines hold nothing"},
        TableCase{"FftTextOutput", "#  re  im\n# n = 5\n  1  0\n  2  -1\n", false, {1, 0, 2, -1}, {3, 4}, {2, 2},
                  {"re", "im"}, 5, "kelhost's own text output"},
        TableCase{"FftCsvOutput", "freq,re,im,magnitude,phase\n# n = 2\n0,3,0,3,0\n", false, {0, 3, 0, 3, 0}, {3},
                  {5}, {"freq", "re", "im", "magnitude", "phase"}, 2, "csv header, then the note"},
        TableCase{"CsvHeaderOfNames", "\xEF\xBB\xBFtime,value\n0,1\n1,2\n", false, {0, 1, 1, 2}, {2, 3}, {2, 2},
                  {"time", "value"}, {}, "a byte-order mark, then names"},
        TableCase{"SkipHeaderWithANumber", "volts 2024\n5\n6\n", true, {5, 6}, {2, 3}, {1, 1}, {}, {},
                  "--skip-header skips whatever the first line holds"},
        TableCase{"FirstValueNanIsData", "nan\n1\n", false, {}, {1, 2}, {1, 1}, {}, {},
                  "nan is a number, not a name"},
        TableCase{"UserCommentIsNoHeader", "# pressure: sampled at 8000 Hz\n1 2\n", false, {1, 2}, {2}, {2}, {}, {},
                  "a comment of words and numbers names nothing"},
        TableCase{"NoteOnlyBeforeValues", "1\n# n = 9\n2\n", false, {1, 2}, {1, 3}, {1, 1}, {}, {},
                  "a note after the first value is a comment"}),
    [](const auto &info) { return std::string(info.param.name); });

// NaN compares unequal: the row above checks its shape, this its value.
TEST(ReadTable, FirstValueNanIsData) {
  Table table;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_table("nan\n1\n", false, &table, &error));
  ASSERT_EQ(table.values.size(), 2u);
  EXPECT_TRUE(std::isnan(table.values[0]));
}

TEST(ReadTable, ErrorsCountLinesInTheWholeText) {
  Table table;
  kelhost::ReadError error;
  EXPECT_FALSE(kelhost::read_table("# head\nre,im\n1 2\n3 x4\n", false, &table, &error));
  EXPECT_EQ(error.line, 4u);
  EXPECT_EQ(error.column, 3u);
  EXPECT_EQ(error.message, "\"x4\" is not a number");
}

TEST(ReadTable, LengthNote) {
  EXPECT_EQ(kelhost::length_note("# n = 5"), 5u);
  EXPECT_EQ(kelhost::length_note("  #n=12  "), 12u);
  EXPECT_EQ(kelhost::length_note("# n = 5 samples"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("# n = -5"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("# m = 5"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("n = 5"), std::nullopt);
}

TEST(ReadTable, ColumnOfARaggedTable) {
  Table table;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_table("1 2 3\n4 5\n6 7 8\n", false, &table, &error));
  std::vector<double> column;
  std::size_t line = 0;
  EXPECT_TRUE(kelhost::table_column(table, 2, &column, &line));
  EXPECT_EQ(column, (std::vector<double>{2, 5, 7}));
  EXPECT_FALSE(kelhost::table_column(table, 3, &column, &line));
  EXPECT_EQ(line, 2u);
}

}  // namespace

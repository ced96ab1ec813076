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

using kelhost::LineRun;
using kelhost::Table;

// Each case runs one text through read_table and states everything the table should hold
// afterwards.
struct TableCase {
  const char *name;
  std::string text;
  bool skip_header;
  // An empty list checks only that two values were read, for the NaN row, whose values compare
  // unequal and are checked by ReadTable.FirstValueNanIsData instead.
  std::vector<double> values;
  std::vector<std::vector<std::size_t>> runs;  // {first line, values a line, lines}
  std::vector<std::string> names;
  // The count from a "# n = N" note, or nullopt when the text has none before its first value.
  std::optional<std::size_t> length;
  const char *why;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class ReadsTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReadsTables, HeadAndShape) {
  const TableCase &c = GetParam();
  SCOPED_TRACE(c.why);
  Table table;
  kelhost::ReadError error;
  // The rules are built from skip_header alone, and the reader's line and message are printed if
  // it fails.
  ASSERT_TRUE(kelhost::read_table(c.text, kelhost::TableRules{c.skip_header}, &table, &error))
      << error.line << ": " << error.message;
  if (c.values.empty()) {
    EXPECT_EQ(table.values.size(), 2u);
  } else {
    EXPECT_EQ(table.values, c.values);
  }
  std::vector<std::vector<std::size_t>> runs;
  // Flattening each run into {line, per_line, lines} lets one EXPECT_EQ compare all runs against
  // the case and print both sides.
  for (const LineRun &run : table.runs) runs.push_back({run.line, run.per_line, run.lines});
  EXPECT_EQ(runs, c.runs);
  EXPECT_EQ(table.names, c.names);
  EXPECT_EQ(table.length_note, c.length);
}

// The lambda names each instance after TableCase::name, so names must stay unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadsTables,
    ::testing::Values(
        TableCase{"Column", "1\n2\n\n3\n", false, {1, 2, 3}, {{1, 1, 3}}, {}, {}, "blank lines hold nothing"},
        TableCase{"FftTextOutput", "#  re  im\n# n = 5\n  1  0\n  2  -1\n", false, {1, 0, 2, -1}, {{3, 2, 2}},
                  {"re", "im"}, 5, "kelhost's own text output"},
        TableCase{"EarlierFftCsvOutput", "freq,re,im,magnitude,phase\n# n = 2\n0,3,0,3,0\n", false, {0, 3, 0, 3, 0},
                  {{3, 5, 1}}, {"freq", "re", "im", "magnitude", "phase"}, 2, "csv header, then the note"},
        TableCase{"CsvHeaderOfNames", "\xEF\xBB\xBFtime,value\n0,1\n1,2\n", false, {0, 1, 1, 2}, {{2, 2, 2}},
                  {"time", "value"}, {}, "a byte-order mark, then names"},
        TableCase{"SkipHeaderWithANumber", "volts 2024\n5\n6\n", true, {5, 6}, {{2, 1, 2}}, {"volts", "2024"}, {},
                  "--skip-header skips whatever the first line holds, and its fields name the columns"},
        TableCase{"FirstValueNanIsData", "nan\n1\n", false, {}, {{1, 1, 2}}, {}, {},
                  "nan is a number, not a name"},
        TableCase{"UserCommentIsNoHeader", "# pressure: sampled at 8000 Hz\n1 2\n", false, {1, 2}, {{2, 2, 1}}, {}, {},
                  "a comment of words and numbers names nothing"},
        TableCase{"ShapeChanges", "1\n2\n\n3 4\n5 6\n7\n", false, {1, 2, 3, 4, 5, 6, 7},
                  {{1, 1, 2}, {4, 2, 2}, {6, 1, 1}}, {}, {}, "a run for each change of shape"},
        TableCase{"NoteOnlyBeforeValues", "1\n# n = 9\n2\n", false, {1, 2}, {{1, 1, 2}}, {}, {},
                  "a note after the first value is a comment"}),
    [](const auto &info) { return std::string(info.param.name); });

// NaN compares unequal: the row above checks its shape, this its value.
TEST(ReadTable, FirstValueNanIsData) {
  Table table;
  kelhost::ReadError error;
  // Default rules, so the first line is not skipped and nan is read as a value.
  ASSERT_TRUE(kelhost::read_table("nan\n1\n", {}, &table, &error));
  ASSERT_EQ(table.values.size(), 2u);
  EXPECT_TRUE(std::isnan(table.values[0]));
}

TEST(ReadTable, ErrorsCountLinesInTheWholeText) {
  Table table;
  kelhost::ReadError error;
  EXPECT_FALSE(kelhost::read_table("# head\nre im\n1 2\n3 x4\n", {}, &table, &error));
  EXPECT_EQ(error.line, 4u);
  EXPECT_EQ(error.column, 3u);
  EXPECT_EQ(error.message, "\"x4\" is not a number");
}

TEST(ReadTable, LengthNote) {
  EXPECT_EQ(kelhost::length_note("# n = 5"), 5u);
  // Blanks around and inside the note are allowed, but trailing words, a sign, another letter or a
  // missing '#' give no count.
  EXPECT_EQ(kelhost::length_note("  #n=12  "), 12u);
  EXPECT_EQ(kelhost::length_note("# n = 5 samples"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("# n = -5"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("# m = 5"), std::nullopt);
  EXPECT_EQ(kelhost::length_note("n = 5"), std::nullopt);
}

TEST(ReadTable, ColumnOfARaggedTable) {
  Table table;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_table("1 2 3\n4 5\n6 7 8\n", {}, &table, &error));
  std::vector<double> column;
  std::size_t line = 0;
  EXPECT_TRUE(kelhost::table_column(table, 2, &column, &line));
  EXPECT_EQ(column, (std::vector<double>{2, 5, 7}));
  EXPECT_FALSE(kelhost::table_column(table, 3, &column, &line));
  EXPECT_EQ(line, 2u);
}

}  // namespace

namespace {

// A text of several megabytes is read in parts on threads of their own: the
// lines' numbers and value counts still run through the whole text.
TEST(ReadTable, LargeTextKeepsItsLineNumbers) {
  std::string text = "# a, b\n";
  constexpr std::size_t kLines = 200000;
  for (std::size_t j = 0; j < kLines; ++j) text += std::to_string(j) + " " + std::to_string(j) + ".5\n";
  Table table;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_table(text, {}, &table, &error)) << error.message;
  ASSERT_EQ(table.runs.size(), 1u) << "one run across the parts";
  EXPECT_EQ(table.runs[0].line, 2u);
  EXPECT_EQ(table.runs[0].lines, kLines);
  std::vector<double> column;
  std::size_t line = 0;
  ASSERT_TRUE(kelhost::table_column(table, 2, &column, &line));
  // j + 0.5 is exact in a double at these sizes, so exact equality holds.
  EXPECT_EQ(column[kLines - 1], static_cast<double>(kLines - 1) + 0.5);

  // A line of another shape deep inside starts a run at its own line.
  std::string odd = text;
  odd.replace(odd.find("\n150000 ") + 1, 6, "7");
  // Erasing " 150000.5" leaves a single value, which splits the run into 150000 lines, 1 line, and
  // the remaining 49999 lines.
  odd.replace(odd.find("\n7 150000.5") + 2, 9, "");
  ASSERT_TRUE(kelhost::read_table(odd, {}, &table, &error)) << error.message;
  ASSERT_EQ(table.runs.size(), 3u);
  EXPECT_EQ(table.runs[1].line, 150002u);
  EXPECT_EQ(table.runs[1].per_line, 1u);
  EXPECT_EQ(table.runs[2].line, 150003u);
  EXPECT_EQ(table.runs[2].lines, kLines - 150001);

  // An error deep inside names its line in the whole text.
  text.replace(text.find("\n150000 ") + 1, 6, "15x000");
  EXPECT_FALSE(kelhost::read_table(text, {}, &table, &error));
  EXPECT_EQ(error.line, 150002u);
  EXPECT_EQ(error.message, "\"15x000\" is not a number");
}

}  // namespace

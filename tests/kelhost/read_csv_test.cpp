// Tables as spreadsheets and scripts write them: delimiters, quoted fields,
// headers, byte-order marks and CRLF, read to the values they hold; and
// every cell that is missing or could be read two ways refused at its line
// and column, never guessed. A large text read in parts on threads gives
// what one thread reads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kelhost/read_csv.h"
#include "kelhost/read_table.h"

namespace {

using kelhost::LineRun;
using kelhost::ReadError;
using kelhost::Table;
using kelhost::TableRules;

constexpr std::size_t kOneThread = std::numeric_limits<std::size_t>::max();

TableRules with(char delimiter, std::size_t part_bytes = kelhost::kBytesPerPart) {
  TableRules rules;
  rules.delimiter = delimiter;
  rules.part_bytes = part_bytes;
  return rules;
}

std::vector<std::vector<std::size_t>> runs_of(const Table &table) {
  std::vector<std::vector<std::size_t>> runs;
  for (const LineRun &run : table.runs) runs.push_back({run.line, run.per_line, run.lines});
  return runs;
}

struct GoodTable {
  const char *name;
  std::string text;
  std::vector<double> values;
  std::vector<std::vector<std::size_t>> runs;  // {first line, values a line, lines}
  std::vector<std::string> names;
  char delimiter;
  TableRules rules = {};
};

void PrintTo(const GoodTable &c, std::ostream *os) { *os << c.name; }

class ReadsCsv : public ::testing::TestWithParam<GoodTable> {};

TEST_P(ReadsCsv, ToItsValuesAndNames) {
  const GoodTable &c = GetParam();
  if (c.text.find('"') != std::string::npos && !kelhost::quoted_fields_available())
    GTEST_SKIP() << "built without libcsv";
  Table table;
  ReadError error;
  ASSERT_TRUE(kelhost::read_table(c.text, c.rules, &table, &error))
      << error.line << ":" << error.column << ": " << error.message;
  EXPECT_EQ(table.values, c.values);
  EXPECT_EQ(runs_of(table), c.runs);
  EXPECT_EQ(table.names, c.names);
  EXPECT_EQ(table.delimiter, c.delimiter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadsCsv,
    ::testing::Values(
        GoodTable{"QuotedFields", "\"time\",\"value\"\n\"0\",\"1.5\"\n1, \"2\" \n", {0, 1.5, 1, 2}, {{2, 2, 2}},
                  {"time", "value"}, ','},
        GoodTable{"DoubledQuotesInAName", "\"a \"\"b\"\"\",c\n1,2\n", {1, 2}, {{2, 2, 1}}, {"a \"b\"", "c"}, ','},
        GoodTable{"NamesWithBlanksWhenQuoted", "\"time (s)\",\"volts, peak\"\n1,2\n", {1, 2}, {{2, 2, 1}},
                  {"time (s)", "volts, peak"}, ','},
        GoodTable{"Semicolons", "t;v\n0;1\n1; -2\n", {0, 1, 1, -2}, {{2, 2, 2}}, {"t", "v"}, ';'},
        GoodTable{"Tabs", "t\tv\n0\t1\n1\t2\n", {0, 1, 1, 2}, {{2, 2, 2}}, {"t", "v"}, '\t'},
        GoodTable{"ByteOrderMarkAndCrlf", "\xEF\xBB\xBFt,v\r\n0,1\r\n1,2\r\n", {0, 1, 1, 2}, {{2, 2, 2}},
                  {"t", "v"}, ','},
        GoodTable{"QuotedWithCrlf", "\"t\",\"v\"\r\n\"0\",\"1\"\r\n", {0, 1}, {{2, 2, 1}}, {"t", "v"}, ','},
        GoodTable{"QuotedFieldWithANewLine", "a,b\n\"1\n\",2\n3,\"4\"\n", {1, 2, 3, 4}, {{2, 2, 2}}, {"a", "b"},
                  ','},
        GoodTable{"QuotedColumn", "\"v\"\n\"1\"\n\"2\"\n", {1, 2}, {{2, 1, 2}}, {"v"}, ','},
        GoodTable{"UnnamedFirstColumn", ",a\n0,1\n1,2\n", {0, 1, 1, 2}, {{2, 2, 2}}, {"", "a"}, ','},
        GoodTable{"SemicolonBeforeComma", "1;2\n", {1, 2}, {{1, 2, 1}}, {}, ';'},
        GoodTable{"GivenDelimiter", "1 2\n3 4\n", {1, 2, 3, 4}, {{1, 2, 2}}, {}, kelhost::kBlanks,
                  with(kelhost::kBlanks)}),
    [](const auto &info) { return std::string(info.param.name); });

// Rows whose values are not finite or not written above: the shape and the
// delimiter, and each value by its bits.
TEST(ReadsCsvValues, CommentsAndSpecialValues) {
  if (!kelhost::quoted_fields_available()) GTEST_SKIP() << "built without libcsv";
  Table table;
  ReadError error;
  ASSERT_TRUE(kelhost::read_table("a,b\n\"1\",2 # c, \"d\n# whole line\n3,\"4\"\n", {}, &table, &error))
      << error.line << ":" << error.column << ": " << error.message;
  EXPECT_EQ(table.values, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(runs_of(table), (std::vector<std::vector<std::size_t>>{{2, 2, 2}})) << "a comment line parts no run";
  ASSERT_TRUE(kelhost::read_table("# n = 4\n1\n2 3\n0x1p-2 nan\n", {}, &table, &error));
  ASSERT_EQ(table.values.size(), 5u);
  EXPECT_EQ(table.values[3], 0.25);
  EXPECT_TRUE(std::isnan(table.values[4]));
  EXPECT_EQ(table.length_note, 4u);
}

struct BadTable {
  const char *name;
  std::string text;
  std::size_t line;
  std::size_t column;
  std::string message;  // the start of the message
  TableRules rules = {};
};

void PrintTo(const BadTable &c, std::ostream *os) { *os << c.name; }

class RefusesCsv : public ::testing::TestWithParam<BadTable> {};

TEST_P(RefusesCsv, AtItsLineAndColumn) {
  const BadTable &c = GetParam();
  if (c.text.find('"') != std::string::npos && !kelhost::quoted_fields_available())
    GTEST_SKIP() << "built without libcsv";
  // The same place and sentence read on one thread and in parts of a few
  // bytes each.
  for (const std::size_t part_bytes : {kOneThread, std::size_t{4}}) {
    SCOPED_TRACE(part_bytes);
    TableRules rules = c.rules;
    rules.part_bytes = part_bytes;
    Table table;
    ReadError error;
    ASSERT_FALSE(kelhost::read_table(c.text, rules, &table, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_EQ(error.message.substr(0, c.message.size()), c.message) << error.message;
  }
}

const std::string kEmptyCell = "a value is missing: an empty cell in a ','-separated line";
const std::string kEmptyLastCell =
    "a value is missing: the line ends with a ',', an empty last cell (kelhost takes no delimiter at the end of a "
    "line)";
const std::string kTwoWays = "the cell \"5 2\" of a ','-separated line holds blank-separated values: the line could "
                             "be read two ways (decimal commas, or values separated two ways); kelhost reads no "
                             "decimal commas";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusesCsv,
    ::testing::Values(
        BadTable{"EmptyFirstCell", "0,5\n1,6\n,7\n3,8\n", 3, 1, kEmptyCell},
        BadTable{"EmptyFirstCellOfTheFirstLine", ",7\n1,6\n", 1, 1, kEmptyCell},
        BadTable{"LoneCommaInAColumn", "5\n6\n,\n8\n", 3, 1,
                 "a ',' with no value beside it in a blank-separated text: a value is missing"},
        BadTable{"LoneCommaInATable", "5,1\n6,2\n,\n8,3\n", 3, 1, kEmptyCell},
        BadTable{"EmptyMiddleCell", "t,u,v\n1,,2\n", 2, 3, kEmptyCell},
        BadTable{"EmptyLastCell", "1,2\n3,4,\n", 2, 5, kEmptyLastCell},
        BadTable{"DelimiterAtTheEndOfEveryLine", "1,2,\n3,4,\n", 1, 5, kEmptyLastCell},
        BadTable{"EmptyCellInASemicolonLine", "1;;2\n", 1, 3, "a value is missing: an empty cell in a ';'-separated"},
        BadTable{"EmptyTabCell", "1\t2\n\t3\n", 2, 1, "a value is missing: an empty cell in a tab-separated line"},
        BadTable{"QuotedEmptyFirstCell", "\"0\",5\n,\"7\"\n", 2, 1, kEmptyCell},
        BadTable{"QuotedEmptyMiddleCell", "\"1\",,2\n", 1, 5, kEmptyCell},
        BadTable{"QuotedEmptyString", "\"1\",\"\"\n", 1, 5, kEmptyCell},
        BadTable{"QuotedEmptyLastCell", "\"1\",\"2\",\n", 1, 9, kEmptyLastCell},
        BadTable{"DecimalCommasOrFourValues", "1,5 2,5\n", 1, 3, kTwoWays},
        BadTable{"DecimalCommasOrFourValuesAfterAHeader", "a,b\n1,5 2,5\n", 2, 3, kTwoWays},
        BadTable{"BlankSeparatedInACommaLine", "1, 2 3,4.5\n", 1, 4,
                 "the cell \"2 3\" of a ','-separated line holds blank-separated values"},
        BadTable{"QuotedBlankSeparated", "\"1 2\",3\n", 1, 1, "the cell \"1 2\" of a ','-separated line"},
        BadTable{"QuotedNewLineBetweenValues", "a,b\n1,2\n\"3\n4\",5\n", 3, 1, "the cell \"3\\x0a4\""},
        BadTable{"CommaInABlankText", "1 2\n3 4,5\n", 2, 3, "\"4,5\" holds a ',' in a blank-separated text"},
        BadTable{"DecimalCommaInASemicolonText", "1,5;2,5\n", 1, 1,
                 "\"1,5\" holds a ',' in a ';'-separated text: it could be a decimal comma or a separator; kelhost "
                 "reads no decimal commas"},
        BadTable{"QuotedDecimalComma", "\"1,5\";2\n", 1, 1, "\"1,5\" holds a ',' in a ';'-separated text"},
        BadTable{"QuoteNeverClosed", "a,b\n\"1,2\n3,4\n", 2, 1, "the quoted field that starts here is never closed"},
        BadTable{"QuoteInsideAnUnquotedField", "1,2\"3\n", 1, 4, "a quote inside an unquoted field"},
        BadTable{"TextAfterAClosingQuote", "\"1\"x,2\n", 1, 4, "a quote inside an unquoted field, or text after"},
        BadTable{"QuotedWord", "\"abc\",1\n", 1, 1, "\"abc\" is not a number"},
        BadTable{"QuotedNumbersAreNoHeader", "\"1\",\"x\"\n", 1, 5, "\"x\" is not a number"},
        BadTable{"GivenDelimiterIsKept", "1,2\n", 1, 1, "\"1,2\" holds a ',' in a ';'-separated text", with(';')}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DetectDelimiter, FromTheFirstLine) {
  EXPECT_EQ(kelhost::detect_delimiter("1 2 3"), kelhost::kBlanks);
  EXPECT_EQ(kelhost::detect_delimiter("1,2"), ',');
  EXPECT_EQ(kelhost::detect_delimiter("1,5;2,5"), ';');
  EXPECT_EQ(kelhost::detect_delimiter("1\t2"), '\t');
  EXPECT_EQ(kelhost::detect_delimiter("\t7"), '\t') << "an empty first cell, not an indent";
  EXPECT_EQ(kelhost::detect_delimiter("7\t \r"), kelhost::kBlanks) << "blanks after the last field";
  EXPECT_EQ(kelhost::detect_delimiter("\"a;b\",c"), ',') << "not inside quotes";
  EXPECT_EQ(kelhost::detect_delimiter("\"a,b\" \"c\""), kelhost::kBlanks);
}

// The same bytes read on one thread and in parts give the same values, the
// same shape and, for a fault far inside, the same place.
void expect_parts_read_as_one(const std::string &text, char delimiter) {
  Table one, parts;
  ReadError error;
  ASSERT_TRUE(kelhost::read_table(text, with(0, kOneThread), &one, &error))
      << error.line << ":" << error.column << ": " << error.message;
  ASSERT_TRUE(kelhost::read_table(text, with(0, 1 << 16), &parts, &error))
      << error.line << ":" << error.column << ": " << error.message;
  EXPECT_EQ(one.delimiter, delimiter);
  ASSERT_EQ(one.values.size(), parts.values.size());
  for (std::size_t i = 0; i < one.values.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(one.values[i]), std::bit_cast<uint64_t>(parts.values[i])) << "value " << i;
  EXPECT_EQ(runs_of(one), runs_of(parts));
  EXPECT_EQ(one.names, parts.names);

  // An empty cell far inside.
  std::string bad = text;
  const std::size_t at = bad.find("\n250000,") + 1;
  ASSERT_NE(at, 0u);
  bad.insert(at, ",");
  ReadError one_error, parts_error;
  ASSERT_FALSE(kelhost::read_table(bad, with(0, kOneThread), &one, &one_error));
  ASSERT_FALSE(kelhost::read_table(bad, with(0, 1 << 16), &parts, &parts_error));
  EXPECT_EQ(one_error.line, parts_error.line);
  EXPECT_EQ(one_error.column, parts_error.column);
  EXPECT_EQ(one_error.message, parts_error.message);
  EXPECT_EQ(one_error.column, 1u);
}

TEST(ReadsCsvInParts, UnquotedAsOnOneThread) {
  std::string text = "t,v\n";
  for (std::size_t i = 0; i < 300000; ++i)
    text += std::to_string(i) + (i % 7 == 0 ? ", -0x1.8p-3 # c\r\n" : "," + std::to_string(i) + ".25\n");
  expect_parts_read_as_one(text, ',');
}

// Quoted fields, some over two lines, so that many a share of the text
// begins inside one: cuts fall only outside them.
TEST(ReadsCsvInParts, QuotedAsOnOneThread) {
  if (!kelhost::quoted_fields_available()) GTEST_SKIP() << "built without libcsv";
  std::string text = "\"t\",\"v\"\n";
  for (std::size_t i = 0; i < 300000; ++i) {
    text += std::to_string(i) + ",";
    text += i % 3 == 0 ? "\"" + std::to_string(i) + ".5\n\"\n" : i % 3 == 1 ? "\"1e-3\"\n" : "\" \"\"\"\"x\n\"\n";
  }
  // Every third row holds a word ("" quotes inside): the text is refused
  // at its first, in parts as on one thread.
  Table one, parts;
  ReadError one_error, parts_error;
  ASSERT_FALSE(kelhost::read_table(text, with(0, kOneThread), &one, &one_error));
  ASSERT_FALSE(kelhost::read_table(text, with(0, 1 << 16), &parts, &parts_error));
  EXPECT_EQ(one_error.line, 5u);
  EXPECT_EQ(one_error.message, parts_error.message);
  // Without the words: the values.
  std::string good;
  for (std::size_t at = 0;;) {
    const std::size_t word = text.find("\" \"\"\"\"x\n\"", at);
    good += text.substr(at, word - at);
    if (word == std::string::npos) break;
    good += "\"\n2\n\"";
    at = word + 9;
  }
  expect_parts_read_as_one(good, ',');
}

// A quote in a comment is no quote: the cuts count quotes as the reader
// does, or a part would begin inside a quoted field.
TEST(ReadsCsvInParts, QuotesInCommentsDoNotMoveTheCuts) {
  if (!kelhost::quoted_fields_available()) GTEST_SKIP() << "built without libcsv";
  std::string text = "t,v\n";
  for (std::size_t i = 0; i < 300000; ++i) {
    text += std::to_string(i);
    text += i % 2 == 0 ? ",\"" + std::to_string(i) + ".25\n\"\n" : ",7 # say \"hi\n";
  }
  expect_parts_read_as_one(text, ',');
}

}  // namespace

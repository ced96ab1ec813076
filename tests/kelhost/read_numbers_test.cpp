// The number reader on its own: what it reads, and where and why it stops.
#include "kelhost/read_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kelhost::ReadError;
using kelhost::ReadRules;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal as a reader must deliver them: the same bits, apart from a NaN's
// payload (only its sign counts).
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct GoodCase {
  const char *name;
  std::string text;
  std::vector<double> want;
  ReadRules rules = {};
};

void PrintTo(const GoodCase &c, std::ostream *os) { *os << c.name; }

class ReadsNumbers : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ReadsNumbers, AsWritten) {
  const GoodCase &c = GetParam();
  std::vector<double> got;
  ReadError error;
  ASSERT_TRUE(kelhost::read_numbers(c.text, &got, &error, c.rules))
      << error.line << ":" << error.column << ": " << error.message;
  ASSERT_EQ(got.size(), c.want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(same(got[i], c.want[i])) << "value " << i << ": got " << got[i] << ", want " << c.want[i];
}

ReadRules delimited(char delimiter) {
  ReadRules rules;
  rules.delimiter = delimiter;
  return rules;
}
const ReadRules kCommas = delimited(',');

INSTANTIATE_TEST_SUITE_P(
    Table, ReadsNumbers,
    ::testing::Values(
        GoodCase{"Blanks", "1 2\t3\n4  5 6\r\n7\v8\f9", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        GoodCase{"CommasWithBlanksAround", "1, 2\n 3 ,4\r\n\n5\t,6 # c, d\n", {1, 2, 3, 4, 5, 6}, kCommas},
        GoodCase{"Semicolons", "1;2\n3 ; -4", {1, 2, 3, -4}, delimited(';')},
        GoodCase{"Tabs", "1\t2\n3 \t 4", {1, 2, 3, 4}, delimited('\t')},
        GoodCase{"Comments", "# head\n1 # one\n#2\n  # 3\n4#5\n#", {1, 4}},
        GoodCase{"Signs", "+1 -1 +.5 -.5 5. +1E-3 -0 +0", {1, -1, 0.5, -0.5, 5, 1e-3, -0.0, 0.0}},
        GoodCase{"ShortestDecimalsAreExact", "0.1 0.30000000000000004 2.2250738585072014e-308",
                 {0.1, 0.30000000000000004, DBL_MIN}},
        GoodCase{"HexFloats", "0x1.8p+1 -0X1P-3 0x.8p0 0x10 +0x1p-1074 0x1.fffffffffffffp+1023 -0x0p+0",
                 {3, -0.125, 0.5, 16, std::numeric_limits<double>::denorm_min(), DBL_MAX, -0.0}},
        GoodCase{"NanAndInfinityInAnyCase", "nan NaN -nan inf -Inf INFINITY +infinity",
                 {kNaN, kNaN, -kNaN, kInf, -kInf, kInf, kInf}},
        GoodCase{"BelowTheSmallestDoubleIsZero", "1e-400 -1e-400 4.9e-324",
                 {0.0, -0.0, std::numeric_limits<double>::denorm_min()}},
        GoodCase{"ByteOrderMark", "\xEF\xBB\xBF" "1 2", {1, 2}},
        GoodCase{"NothingButComments", "# a\n\n  \n# b", {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadCase {
  const char *name;
  std::string text;
  std::size_t line;
  std::size_t column;
  std::string message;
  ReadRules rules = {};
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class RefusesInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusesInput, AtTheRightPlace) {
  const BadCase &c = GetParam();
  std::vector<double> got;
  ReadError error;
  ASSERT_FALSE(kelhost::read_numbers(c.text, &got, &error, c.rules));
  EXPECT_EQ(error.line, c.line);
  EXPECT_EQ(error.column, c.column);
  EXPECT_EQ(error.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusesInput,
    ::testing::Values(
        BadCase{"Word", "1 2 x", 1, 5, "\"x\" is not a number"},
        BadCase{"TwoPoints", "1\n\n  2.3.4", 3, 3, "\"2.3.4\" is not a number"},
        BadCase{"TrailingLetters", "1e5x", 1, 1, "\"1e5x\" is not a number"},
        BadCase{"OpenExponent", "1e", 1, 1, "\"1e\" is not a number"},
        BadCase{"SignAlone", "1 -", 1, 3, "\"-\" is not a number"},
        BadCase{"TwoSigns", "--1", 1, 1, "\"--1\" is not a number"},
        BadCase{"PlusMinus", "+-1", 1, 1, "\"+-1\" is not a number"},
        BadCase{"HexWithoutDigits", "0x", 1, 1, "\"0x\" is not a number"},
        BadCase{"SignInsideHex", "0x-1p0", 1, 1, "\"0x-1p0\" is not a number"},
        BadCase{"HexExponentWithTwoSigns", "0x1p+-1", 1, 1, "\"0x1p+-1\" is not a number"},
        BadCase{"HexExponentWithoutDigits", "0x1p+", 1, 1, "\"0x1p+\" is not a number"},
        BadCase{"HexPointAlone", "0x.p1", 1, 1, "\"0x.p1\" is not a number"},
        BadCase{"NanWithPayload", "nan(1)", 1, 1, "\"nan(1)\" is not a number"},
        BadCase{"CutInfinity", "infinit", 1, 1, "\"infinit\" is not a number"},
        BadCase{"SemicolonIsNoSeparator", "1;2", 1, 1, "\"1;2\" is not a number"},
        BadCase{"BytesThatDoNotPrint", "1 \xff\x01", 1, 3, "\"\\xff\\x01\" is not a number"},
        BadCase{"LongTokenIsCut", std::string(50, 'z'), 1, 1,
                "\"" + std::string(40, 'z') + "...\" is not a number"},
        BadCase{"Overflow", "1 1e999", 1, 3, "\"1e999\" is too large for a double"},
        BadCase{"HexOverflow", "-0x1p1024", 1, 1, "\"-0x1p1024\" is too large for a double"},
        BadCase{"EmptyCell", "1,,2", 1, 3, "a value is missing: an empty cell in a ','-separated line", kCommas},
        BadCase{"BlankCell", "1, \t,2", 1, 5, "a value is missing: an empty cell in a ','-separated line", kCommas},
        BadCase{"EmptyFirstCell", "0,5\n1,6\n,7\n", 3, 1, "a value is missing: an empty cell in a ','-separated line",
                kCommas},
        BadCase{"LoneComma", "5\n6\n,\n8\n", 3, 1, "a value is missing: an empty cell in a ','-separated line",
                kCommas},
        BadCase{"EmptyLastCell", "1,2\n3,4,\n", 2, 5,
                "a value is missing: the line ends with a ',', an empty last cell (kelhost takes no delimiter at the "
                "end of a line)",
                kCommas},
        BadCase{"EmptyLastCellBeforeAComment", "1;2; # c", 1, 6,
                "a value is missing: the line ends with a ';', an empty last cell (kelhost takes no delimiter at the "
                "end of a line)",
                delimited(';')},
        BadCase{"EmptyTabCell", "1\t\t2", 1, 3, "a value is missing: an empty cell in a tab-separated line",
                delimited('\t')},
        BadCase{"DecimalCommasOrFourValues", "1,5 2,5", 1, 3,
                "the cell \"5 2\" of a ','-separated line holds blank-separated values: the line could be read two "
                "ways (decimal commas, or values separated two ways); kelhost reads no decimal commas (write 1.5, "
                "not 1,5), and a line has one separator",
                kCommas},
        BadCase{"CommaInABlankText", "1 2\n3 4,5", 2, 3,
                "\"4,5\" holds a ',' in a blank-separated text: it could be a decimal comma or a separator; kelhost "
                "reads no decimal commas (write 1.5, not 1,5), and a table of ','-separated values has a ',' on its "
                "first line"},
        BadCase{"LoneCommaInABlankText", "5\n6\n,\n8\n", 3, 1,
                "a ',' with no value beside it in a blank-separated text: a value is missing, or the text mixes "
                "separators"},
        BadCase{"DecimalCommaInASemicolonText", "1;2,5", 1, 3,
                "\"2,5\" holds a ',' in a ';'-separated text: it could be a decimal comma or a separator; kelhost "
                "reads no decimal commas (write 1.5, not 1,5), and a table of ','-separated values has a ',' on its "
                "first line",
                delimited(';')},
        BadCase{"HeaderIsTextWithoutRules", "re,im\n1,2", 1, 1, "\"re\" is not a number", kCommas}),
    [](const auto &info) { return std::string(info.param.name); });

// A text of several megabytes is read in parts on several threads: the
// values come in order, and an error deep inside names its line in the
// whole text.
std::string large_text(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    text += std::to_string(i);
    text += i % 3 == 0 ? ", -0x1.8p+1 # a comment, 7 8\n" : i % 3 == 1 ? ",+.5\r\n" : "\t,1e-3\n";
  }
  return text;
}

TEST(ReadNumbersLarge, PartsKeepOrderAndLineNumbers) {
  constexpr std::size_t kLines = 300000;
  const std::string text = large_text(kLines);
  ASSERT_GT(text.size(), std::size_t{4} << 20);
  std::vector<double> got;
  ReadError error;
  ASSERT_TRUE(kelhost::read_numbers(text, &got, &error, kCommas)) << error.line << ": " << error.message;
  ASSERT_EQ(got.size(), 2 * kLines);
  for (std::size_t i = 0; i < kLines; ++i) {
    ASSERT_EQ(got[2 * i], static_cast<double>(i)) << "line " << i + 1;
    ASSERT_EQ(got[2 * i + 1], i % 3 == 0 ? -3.0 : i % 3 == 1 ? 0.5 : 1e-3) << "line " << i + 1;
  }

  // An empty cell and, later, a bad token, both far into the text: the
  // first is reported, with its line in the whole text. Line i + 1 holds i
  // and, for i a multiple of 3, "i, -0x1.8p+1 # a comment, 7 8".
  std::string bad = text;
  const std::size_t empty = bad.find("\n250002,") + 1;  // line 250003
  bad.insert(empty + 7, ",");
  const std::size_t later = bad.find("\n290001,") + 1;  // line 290002
  bad.replace(later, 6, "29000x");
  got.clear();
  ASSERT_FALSE(kelhost::read_numbers(bad, &got, &error, kCommas));
  EXPECT_EQ(error.line, 250003u);
  EXPECT_EQ(error.column, 8u);
  EXPECT_EQ(error.message, "a value is missing: an empty cell in a ','-separated line");
  EXPECT_EQ(got.size(), 2 * 250002u + 1) << "the values before the error";

  bad.replace(empty, 6, "25000x");
  ASSERT_FALSE(kelhost::read_numbers(bad, &got, &error, kCommas));
  EXPECT_EQ(error.line, 250003u);
  EXPECT_EQ(error.column, 1u);
  EXPECT_EQ(error.message, "\"25000x\" is not a number");
}

TEST(ParseNumber, TakesTheWholeTokenOnly) {
  double v = 7.0;
  EXPECT_TRUE(kelhost::parse_number("-0x1.4p+3", &v));
  EXPECT_EQ(v, -10.0);
  for (const char *bad : {"", " 1", "1 ", "1,", "+", "0x1p", "nan ", "1e999"}) {
    v = 7.0;
    EXPECT_FALSE(kelhost::parse_number(bad, &v)) << '"' << bad << '"';
    EXPECT_EQ(v, 7.0) << "a refused token must leave the value alone";
  }
}

}  // namespace

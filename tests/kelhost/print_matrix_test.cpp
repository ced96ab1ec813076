// The printer on its own: the layout of each format, and that csv and hex
// give back every double exactly, read by the C library and by kelhost's
// own reader.
#include "kelhost/print_matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/read_numbers.h"
#include "kelhost/read_table.h"

namespace {

using kelhost::Format;

constexpr std::string_view kTwo[] = {"re", "im"};

std::string print(Format format, std::span<const std::string_view> names, const std::vector<double> &values,
                  std::size_t length = 0) {
  std::string out;
  kelhost::print_matrix(format, names, values, &out, length);
  return out;
}

std::vector<double> awkward_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0 / 3.0,
                           0.1,
                           DBL_MAX,
                           -DBL_MIN,
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min() * 3,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           123456789.125};
  std::mt19937_64 gen(42);
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns: every exponent, every mantissa.
    const double d = std::bit_cast<double>(gen());
    if (!std::isnan(d)) v.push_back(d);
  }
  if (v.size() % 2 != 0) v.push_back(2.5);
  return v;
}

void expect_same(double got, double want, std::size_t i) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << "value " << i;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << "value " << i;
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << "value " << i << ": got " << got << ", want " << want;
  }
}

// The tokens of out after its first skip lines, each read by strtod.
std::vector<double> read_with_strtod(const std::string &out, int skip, char separator) {
  std::string text = out;
  for (int i = 0; i < skip; ++i) text.erase(0, text.find('\n') + 1);
  for (char &c : text)
    if (c == separator) c = '\n';
  std::vector<double> values;
  std::istringstream lines(text);
  for (std::string token; std::getline(lines, token);) {
    char *end = nullptr;
    values.push_back(std::strtod(token.c_str(), &end));
    EXPECT_EQ(*end, '\0') << "\"" << token << "\" is not read whole by strtod";
  }
  return values;
}

TEST(PrintMatrix, HexAndCsvReadBackExactly) {
  const std::vector<double> values = awkward_values();
  struct Case {
    Format format;
    int header_lines;
    char separator;
  };
  for (const Case &c : {Case{Format::kHex, 1, ' '}, Case{Format::kCsv, 1, ','}}) {
    SCOPED_TRACE(c.format == Format::kHex ? "hex" : "csv");
    const std::string out = print(c.format, kTwo, values);
    const std::vector<double> by_libc = read_with_strtod(out, c.header_lines, c.separator);
    kelhost::Table table;
    kelhost::ReadError error;
    ASSERT_TRUE(kelhost::read_table(out, {}, &table, &error))
        << error.line << ":" << error.column << ": " << error.message;
    const std::vector<double> &by_kelhost = table.values;
    ASSERT_EQ(by_libc.size(), values.size());
    ASSERT_EQ(by_kelhost.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      expect_same(by_libc[i], values[i], i);
      expect_same(by_kelhost[i], values[i], i);
    }
  }
}

TEST(PrintMatrix, Layouts) {
  const std::vector<double> values = {10, 0, -2.5, 1.0 / 3.0, 1e-17, -0.0, std::nan(""), -INFINITY};
  EXPECT_EQ(print(Format::kText, kTwo, values),
            "#    re            im\n"
            "     10             0\n"
            "   -2.5  0.3333333333\n"
            "  1e-17            -0\n"
            "    nan          -inf\n");
  EXPECT_EQ(print(Format::kCsv, kTwo, values),
            "re,im\n10,0\n-2.5,0.3333333333333333\n1e-17,-0\nnan,-inf\n");
  EXPECT_EQ(print(Format::kHex, kTwo, values),
            "# re im\n0x1.4p+3 0x0p+0\n-0x1.4p+1 0x1.5555555555555p-2\n0x1.70ef54646d497p-57 -0x0p+0\nnan -inf\n");
  // A header wider than every value sets the width; one column prints alone.
  constexpr std::string_view kOne[] = {"magnitude"};
  EXPECT_EQ(print(Format::kText, kOne, {1, 22}), "# magnitude\n          1\n         22\n");
  EXPECT_EQ(print(Format::kText, kOne, {}), "# magnitude\n");
}

// Text keeps ten digits, but never rounds a finite value past the largest
// double: those come out exact, and every reader takes them back.
TEST(PrintMatrix, TextNeverRoundsPastTheLargestDouble) {
  const std::vector<double> values = {DBL_MAX, -std::nextafter(DBL_MAX, 0.0), 1.7976931345e308,
                                      1.7976931344e308};
  const std::string out = print(Format::kText, kTwo, values);
  EXPECT_EQ(out.find("1.797693135e+308"), std::string::npos) << out;
  std::vector<double> back;
  kelhost::ReadError error;
  ASSERT_TRUE(kelhost::read_numbers(out, &back, &error)) << error.message;
  ASSERT_EQ(back.size(), values.size());
  for (std::size_t i = 0; i < 3; ++i) expect_same(back[i], values[i], i);
  EXPECT_EQ(back[3], 1.797693134e308);  // below the edge: ten digits as ever
}

// The signal's length follows the header as a comment line "# n = N" in
// the text and hex formats; plain CSV has no comments, so there it is a last
// column n on every row.
TEST(PrintMatrix, LengthFollowsTheHeaderOrIsTheLastColumn) {
  const std::vector<double> values = {6, 0, -2, 0};
  EXPECT_EQ(print(Format::kText, kTwo, values, 3), "# re  im\n# n = 3\n   6   0\n  -2   0\n");
  EXPECT_EQ(print(Format::kCsv, kTwo, values, 3), "re,im,n\n6,0,3\n-2,0,3\n");
  EXPECT_EQ(print(Format::kHex, kTwo, values, 3), "# re im\n# n = 3\n0x1.8p+2 0x0p+0\n-0x1p+1 0x0p+0\n");
  EXPECT_EQ(print(Format::kCsv, kTwo, values), "re,im\n6,0\n-2,0\n") << "no length, no column";
}

// A matrix of 200,000 values is printed in parts on several threads (three
// where the machine has three cores or more; each part holds at least
// 65,536 values): the lines come in order, as each row printed alone would
// read, and the text columns share one width across all parts.
TEST(PrintMatrix, LargeMatricesPrintInOrder) {
  constexpr std::string_view kFive[] = {"freq", "re", "im", "magnitude", "phase"};
  std::vector<double> values(5 * 40000);
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> dist(1.0, 2.0);  // at most 11 characters in text
  for (double &v : values) v = dist(gen);
  values[5 * 23456 + 3] = -1.2345678901234e-300;  // "-1.23456789e-300", inside the middle part

  for (const Format format : {Format::kHex, Format::kCsv}) {
    std::string expected = format == Format::kCsv ? "freq,re,im,magnitude,phase\n" : "# freq re im magnitude phase\n";
    for (std::size_t r = 0; r < values.size() / 5; ++r) {
      const std::string row = print(format, kFive, {values.begin() + 5 * r, values.begin() + 5 * r + 5});
      expected += row.substr(row.find('\n') + 1);
    }
    EXPECT_TRUE(print(format, kFive, values) == expected) << (format == Format::kCsv ? "csv" : "hex");
  }

  const std::string text = print(Format::kText, kFive, values);
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  const std::size_t length = line.size();
  EXPECT_EQ(line.substr(0, 6), "#     ");
  EXPECT_EQ(length, 5 * 2 + 4 * 11 + 16) << "the widest value of each column sets its width";
  std::size_t i = 0;
  for (; std::getline(lines, line); ++i) {
    ASSERT_EQ(line.size(), length) << "line " << i + 2;
    if (i == 23456) {
      EXPECT_EQ(line.substr(3 * 13, 18), "  -1.23456789e-300");  // after 3 columns of 2 + 11
    }
    std::istringstream fields(line);
    for (int c = 0; c < 5; ++c) {
      double v = 0.0;
      fields >> v;
      const double want = values[5 * i + c];
      ASSERT_NEAR(v, want, 5e-10 * std::fabs(want)) << "line " << i + 2;
    }
  }
  EXPECT_EQ(i, values.size() / 5);
}

}  // namespace

// The limits kelhost states without calling the module: the longest
// transform of each kind of length, and the largest input at a length
// against the limits README's table holds as measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostcore/input_limit.h"
#include "hostcore/length_limit.h"

namespace {

// Checks kelhost's length limits through hostcore alone. ifft_length derives a signal length from
// a row count and the last imaginary part. length_refusal accepts the longest transform of each
// length kind and words the refusal of the next one. input_limit is held against README:
// readme_limits reads the table of measured limits with cells_of and numbers_of, and gathers the
// estimate paragraph so the last test can find kGrowth's factors named there.
TEST(IfftLength, AsTheModuleDecidesIt) {
  struct Row {
    std::size_t rows;
    double last_imaginary;
    std::size_t n;
  };
  // A nonzero last imaginary part gives 2 x rows - 1 and a zero one gives 2 x rows - 2, so 8388609
  // rows make 16777217 or 16777216. One row makes 1 either way, and both NaN and -0.0 count as
  // zero.
  const Row rows[] = {
      {1, 0.0, 1}, {1, 5.0, 1},  {2, 0.0, 2},  {2, -1e-300, 3}, {3, NAN, 4},  // NaN is no nonzero
      {3, -0.0, 4}, {8388609, 1.0, 16777217}, {8388609, 0.0, 16777216},
  };
  for (const Row &r : rows) EXPECT_EQ(hostcore::ifft_length(r.rows, r.last_imaginary), r.n) << r.rows;
}

TEST(LengthRefusal, TakesTheLongestOfEachKindAndRefusesTheNext) {
  struct Row {
    std::size_t longest, next;
    const char *words;
  };
  // Each next is the first longer length of the same kind: 16777217 the next odd, 33554434 the
  // next even after skipping the power of two 33554432, and 268435456 the next power of two.
  const Row rows[] = {
      {16777215, 16777217, "FFT takes at most 16777215 values of odd length"},
      {33554430, 33554434, "FFT takes at most 33554430 values of even length other than a power of two"},
      {134217728, 268435456, "FFT takes at most 134217728 values when the length is a power of two"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(hostcore::length_refusal(r.longest), "") << r.longest;
    const std::string refusal = hostcore::length_refusal(r.next);
    EXPECT_EQ(refusal.rfind(r.words, 0), 0u) << refusal;
    EXPECT_NE(refusal.find("the input holds " + std::to_string(r.next)), std::string::npos) << refusal;
  }
  // Shorter lengths of every kind, the even ones up to 2^25 among them.
  for (const std::size_t n : {1u, 2u, 3u, 99u, 100u, 101u, 16777214u, 16777216u, 33554432u, 1u << 26, 1u << 27})
    EXPECT_EQ(hostcore::length_refusal(n), "") << n;
  // Just past each limit, up to the largest 32-bit value: 16777219 and 33554431 are odd, 33554436
  // and 2^27 + 2 are even but not powers of two, and 2^30 is a power of two above 2^27.
  for (const std::size_t n : {16777219u, 33554431u, 33554436u, (1u << 27) + 2, 1u << 30, (1u << 30) + 1, 4294967295u})
    EXPECT_NE(hostcore::length_refusal(n), "") << n;
}

TEST(LengthRefusal, IfftSaysHowItsRowsMakeTheLength) {
  const std::string odd = hostcore::length_refusal(16777217, 8388609);
  EXPECT_EQ(odd, "IFFT makes at most 16777215 values of odd length (its working arrays must fit in 2 GiB; powers of "
                 "two up to 134217728), and these 8388609 rows make 16777217 (2 x rows - 1: the last imaginary "
                 "part is nonzero)");
  const std::string even = hostcore::length_refusal(33554434, 16777218);
  EXPECT_NE(even.find("these 16777218 rows make 33554434 (2 x rows - 2: the last imaginary part is zero)"),
            std::string::npos)
      << even;
}

// README's "Largest input" table, read from README itself: every row's
// measured limit, FFT and IFFT, against the estimate kelhost states.
struct Measured {
  std::size_t n;
  double fft, ifft;
};

// Starts at index 1 to pass the opening bar, takes each text between bars and drops whatever
// follows the last one, so "| a | b |" gives " a " and " b ".
std::vector<std::string> cells_of(const std::string &line) {
  std::vector<std::string> cells;
  std::size_t at = 1;
  for (std::size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
    cells.push_back(line.substr(at, bar - at));
    at = bar + 1;
  }
  return cells;
}

// Reads each blank-separated word with strtod and skips the "/" that joins several values, so
// "1000 / 2000" gives 1000 and 2000; a word that is no number gives 0.
std::vector<double> numbers_of(const std::string &cell) {
  std::vector<double> numbers;
  std::istringstream in(cell);
  for (std::string word; in >> word;)
    if (word != "/") numbers.push_back(std::strtod(word.c_str(), nullptr));
  return numbers;
}

std::vector<Measured> readme_limits(std::string *formula) {
  std::ifstream in(KELHOST_README);
  std::vector<Measured> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Every level-two or level-three heading resets inside, so only lines under exactly "###
    // Largest input" are read.
    if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0) inside = line == "### Largest input";
    if (!inside) continue;
    // The paragraph of the estimate, its lines joined as one.
    if (line.rfind("An estimate", 0) == 0 || !formula->empty()) {
      // Once the estimate paragraph has begun, formula is non-empty and each line is appended; the
      // blank line ending the paragraph also ends the section.
      if (line.empty()) inside = false;
      *formula += line + " ";
      continue;
    }
    if (line.rfind("| ", 0) != 0 || line.find("| method |") == 0) continue;
    const std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 4) continue;
    const std::vector<double> n = numbers_of(cells[1]), fft = numbers_of(cells[2]), ifft = numbers_of(cells[3]);
    EXPECT_TRUE(n.size() == fft.size() && n.size() == ifft.size()) << line;
    for (std::size_t i = 0; i < n.size() && i < fft.size() && i < ifft.size(); ++i)
      rows.push_back({static_cast<std::size_t>(n[i]), fft[i], ifft[i]});
  }
  return rows;
}

TEST(InputLimit, LiesAtOrBelowEveryLimitReadmeMeasured) {
  std::string formula;
  const std::vector<Measured> rows = readme_limits(&formula);
  ASSERT_GE(rows.size(), 17u) << "README's table of measured limits";
  for (const Measured &m : rows) {
    const double estimate = hostcore::input_limit(m.n);
    EXPECT_LE(estimate, m.fft) << "FFT, n = " << m.n;
    EXPECT_LE(estimate, m.ifft) << "IFFT, n = " << m.n;
    // The estimate must also exceed a quarter of the measured FFT limit.
    EXPECT_GT(estimate, m.fft / 4) << "n = " << m.n << ": an estimate far below the measured limit says little";
  }
  // README states the factors kelhost uses.
  const std::string factors[] = {"1.5·n (direct)", "2.5·n (power of two)", "1.25·n·E (other even)",
                                 "1.5·n·2E (odd from 100)"};
  for (std::size_t m = 0; m < std::size(factors); ++m) {
    std::ostringstream factor;
    // The stream prints with six significant digits by default, so 1.5 gives "1.5"; each factor
    // text must begin with that number and "·".
    factor << hostcore::kGrowth[m];
    EXPECT_EQ(factors[m].rfind(factor.str() + "·", 0), 0u) << "the table's factor " << hostcore::kGrowth[m];
  }
  for (const std::string &f : factors)
    EXPECT_NE(formula.find(f), std::string::npos) << "README's estimate names " << f << ": " << formula;
}

}  // namespace

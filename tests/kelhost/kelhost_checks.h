// Checks shared by the tests that run the built kelhost: what its output
// holds, read by the C library, and what the module returns for the same
// argument, called in the test's own process through the reference host.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kelhost/exit_codes.h"
#include "refhost/refhost.h"
#include "tests/kelhost/pattern_match.h"
#include "tests/kelhost/run_kelhost.h"

namespace kelhosttest {

// The largest exit status kelhost gives; anything above it (a sanitizer's
// own, 128 + a signal) is not kelhost's answer.
constexpr int largest_exit_code() {
  int largest = 0;
  for (const kelhost::ExitRow &row : kelhost::kExitTable) largest = row.code > largest ? row.code : largest;
  return largest;
}

// Whatever kelhost does, a sanitizer report or a signal is a fault.
inline void expect_clean(const Outcome &run) {
  EXPECT_LE(run.exit_code, largest_exit_code()) << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
}

// The rows of kelhost's output as strtod reads them: lines starting with '#'
// and the first header_lines lines are skipped; fields split at blanks and
// commas.
inline std::vector<std::vector<double>> rows_of(const std::string &out, int header_lines = 0) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(out);
  int line_number = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line_number++ < header_lines || line.empty() || line[0] == '#') continue;
    for (char &c : line)
      if (c == ',') c = ' ';
    std::vector<double> row;
    std::istringstream fields(line);
    for (std::string field; fields >> field;) {
      char *end = nullptr;
      row.push_back(std::strtod(field.c_str(), &end));
      EXPECT_EQ(*end, '\0') << "\"" << field << "\" in \"" << line << "\"";
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<double> flatten(const std::vector<std::vector<double>> &rows, std::size_t columns) {
  std::vector<double> values;
  for (const auto &row : rows) {
    EXPECT_EQ(row.size(), columns);
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

// What the module returns for argument, called in this process.
inline std::vector<double> module_result(const std::string &function, const refhost::Matrix &argument) {
  refhost::Host host;
  std::string error;
  EXPECT_EQ(refhost::host_open(host, KELIFFT_MODULE_PATH, &error), 0) << error;
  refhost::Matrix result;
  int32_t status = -1;
  EXPECT_EQ(refhost::host_call(host, function, argument, &result, &status, &error), 0) << error;
  EXPECT_EQ(status, KELI_STATUS_OK);
  return result.values;
}

inline refhost::Matrix vector_argument(const std::vector<double> &x, bool row) {
  refhost::Matrix m;
  m.rows = row ? 1 : static_cast<int32_t>(x.size());
  m.cols = row ? static_cast<int32_t>(x.size()) : 1;
  m.values = x;
  return m;
}

inline refhost::Matrix spectrum_argument(const std::vector<double> &values) {
  refhost::Matrix m;
  m.rows = static_cast<int32_t>(values.size() / 2);
  m.cols = 2;
  m.values = values;
  return m;
}

// Exact equality of doubles; NaNs are equal to NaNs.
inline void expect_exactly(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "value " << i;
    } else {
      EXPECT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i]))
          << "value " << i << ": got " << got[i] << ", want " << want[i];
    }
  }
}

// To the 10 significant digits of the text format.
inline void expect_to_ten_digits(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!std::isfinite(want[i])) {
      EXPECT_TRUE(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i]) << "value " << i;
    } else {
      EXPECT_NEAR(got[i], want[i], 5e-10 * std::fabs(want[i])) << "value " << i;
    }
  }
}

// x written as C's %a writes it: exact, and by another hand than kelhost's.
inline std::string hex_text(const std::vector<double> &x) {
  std::string text;
  char buffer[64];
  for (double v : x) {
    std::snprintf(buffer, sizeof buffer, "%a\n", v);
    text += buffer;
  }
  return text;
}

}  // namespace kelhosttest

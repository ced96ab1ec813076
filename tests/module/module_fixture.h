// What the module tests share: the built libkelifft.so loaded through the
// reference host, ways to build arguments, and the tests' long-double oracle.
//
// Every test ends by checking the host's books: no scratch block left live,
// no double free, no write through a stale pointer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host_abi.h"
#include "refhost/refhost.h"
#include "tests/support/bits.h"
#include "tests/support/dft_oracle.h"
#include "tests/support/random_values.h"

namespace kelitest {

using support::bits;

inline refhost::Matrix column(const std::vector<double> &x) {
  refhost::Matrix m;
  m.rows = static_cast<int32_t>(x.size());
  m.cols = 1;
  m.values = x;
  return m;
}

inline refhost::Matrix row(const std::vector<double> &x) {
  refhost::Matrix m = column(x);
  std::swap(m.rows, m.cols);
  return m;
}

// An np x 2 spectrum from (re, im) pairs.
inline refhost::Matrix spectrum(const std::vector<std::pair<double, double>> &rows) {
  refhost::Matrix m;
  m.rows = static_cast<int32_t>(rows.size());
  m.cols = 2;
  for (const auto &[re, im] : rows) {
    m.values.push_back(re);
    m.values.push_back(im);
  }
  return m;
}

// The half spectrum of a random real signal of length n, as FFT would give
// it: for odd n the last imaginary part is nonzero, for even n zero.
inline refhost::Matrix spectrum_of_length(int n, uint64_t seed) {
  const std::vector<double> v = support::random_values(2 * static_cast<size_t>(n / 2 + 1), seed);
  std::vector<std::pair<double, double>> rows(static_cast<size_t>(n / 2 + 1));
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = {v[2 * k], v[2 * k + 1]};
  rows[0].second = 0.0;
  if (n % 2 == 0) rows.back().second = 0.0;
  return spectrum(rows);
}

inline std::vector<double> random_signal(int n, uint64_t seed) {
  return support::random_values(static_cast<size_t>(n), seed);
}

// X[k] = sum_j x[j] e^{+2 pi i jk/n} in long double, from the tests' oracle.
inline std::pair<long double, long double> dft_bin(const std::vector<double> &x, int64_t k) {
  const oracle::cld X =
      oracle::dft_bin(x.data(), nullptr, static_cast<int64_t>(x.size()), +1, k);
  return {X.real(), X.imag()};
}

using Services = std::vector<std::pair<int32_t, int32_t>>;
constexpr std::pair<int32_t, int32_t> kGet{KELI_GROUP_MATRIX, KELI_SERVICE_GET_ARGUMENT};
constexpr std::pair<int32_t, int32_t> kCheck{KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT};
constexpr std::pair<int32_t, int32_t> kCreate{KELI_GROUP_MATRIX, KELI_SERVICE_CREATE_RESULT};
constexpr std::pair<int32_t, int32_t> kResultData{KELI_GROUP_MATRIX, KELI_SERVICE_RESULT_DATA};
constexpr std::pair<int32_t, int32_t> kAlloc{KELI_GROUP_MATRIX, KELI_SERVICE_ALLOC};
constexpr std::pair<int32_t, int32_t> kFree{KELI_GROUP_MATRIX, KELI_SERVICE_FREE};
constexpr std::pair<int32_t, int32_t> kNote{KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE};
constexpr std::pair<int32_t, int32_t> kFatal{KELI_GROUP_SYSTEM, KELI_SERVICE_FATAL};


// Fault sets for the status tables.
inline refhost::Faults refuse() { refhost::Faults f; f.refuse_argument = true; return f; }
inline refhost::Faults no_result() { refhost::Faults f; f.fail_create_result = true; return f; }
inline refhost::Faults no_block() { refhost::Faults f; f.fail_alloc = true; return f; }
inline refhost::Faults lost_argument() { refhost::Faults f; f.null_refetch = true; return f; }
inline refhost::Faults lost_result() { refhost::Faults f; f.null_result_data = true; return f; }

// Transform lengths on each side of every method boundary, with the scratch
// bytes the method asks the host for.
struct MethodCase {
  int n;
  int32_t scratch_bytes;
};

inline const MethodCase kMethods[] = {
    {2, 32},      // power of two, L = 1
    {3, 32},      // direct
    {6, 256},     // even length, E = 8
    {99, 800},    // direct, largest
    {100, 4096},  // even length, E = 128
    {101, 8192},  // odd length, chirp-z of 256
    {128, 1040},  // power of two
};

// One row of a status table: an argument of a shape, type and presence, the
// faults the host injects, the status expected and the services reached.
struct StatusCase {
  const char *name;
  int32_t rows, cols, type;
  bool has_data;
  double last_value;  // the argument's last value (IFFT: the last imaginary part)
  refhost::Faults faults;
  int32_t status;
  Services services;
};

// gtest would print a row's bytes, padding included; its name says it all.
inline void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

// The host with the module loaded, and the checks every test ends with.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void TearDown() override {
    EXPECT_TRUE(host_.faults_seen.empty())
        << "host saw: " << (host_.faults_seen.empty() ? "" : host_.faults_seen.front());
    EXPECT_EQ(host_.live_scratch, 0);
    EXPECT_EQ(host_.unreleased_scratch, 0) << "every path releases its scratch block";
    refhost::host_close(host_);
  }

  void open() {
    std::string error;
    ASSERT_EQ(refhost::host_open(host_, KELIFFT_MODULE_PATH, &error), 0) << error;
  }

  // Calls `name` on `argument` with fresh books; returns the status.
  int32_t call(const std::string &name, const refhost::Matrix &argument,
               refhost::Matrix *result) {
    refhost::host_reset_books(host_);
    std::string error;
    int32_t status = -1;
    EXPECT_EQ(refhost::host_call(host_, name, argument, result, &status, &error), 0) << error;
    return status;
  }

  std::vector<std::pair<int32_t, int32_t>> services() const {
    std::vector<std::pair<int32_t, int32_t>> s;
    for (const refhost::ServiceCall &c : host_.calls) s.emplace_back(c.group, c.service);
    return s;
  }

  // A successful call that took a scratch block: the services in their exact
  // order, and the arguments that tie them together.
  void expect_successful_call(int32_t rows, int32_t cols, int32_t scratch_bytes) {
    ASSERT_EQ(services(), (Services{kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}));
    const auto &calls = host_.calls;
    EXPECT_EQ(calls[1].args[0], calls[0].args[0]);  // the same argument reference
    EXPECT_EQ(calls[5].args[0], calls[0].args[0]);
    EXPECT_EQ(calls[2].args[0], 1);                 // result number 1
    EXPECT_EQ(calls[2].args[1], rows);
    EXPECT_EQ(calls[2].args[2], cols);
    EXPECT_EQ(calls[3].args[1], scratch_bytes);     // the block the method needs
    EXPECT_EQ(calls[4].args[0], 1);
    EXPECT_EQ(calls[6].args[0], calls[3].args[0]);  // frees the variable it filled
    EXPECT_EQ(host_.use_marks[KELI_GROUP_MATRIX], 1);
    EXPECT_EQ(host_.use_marks[KELI_GROUP_SYSTEM], 0);
    EXPECT_TRUE(host_.messages.empty());
  }

  // Calls `name` on the row's argument with the row's faults.
  void expect_status(const std::string &name, const StatusCase &c) {
    refhost::Matrix argument;
    argument.rows = c.rows;
    argument.cols = c.cols;
    argument.type = c.type;
    argument.has_data = c.has_data;
    argument.values.assign(static_cast<size_t>(c.rows) * c.cols, 1.5);
    if (!argument.values.empty()) argument.values.back() = c.last_value;
    host_.faults = c.faults;
    refhost::Matrix result;
    EXPECT_EQ(call(name, argument, &result), c.status);
    EXPECT_EQ(services(), c.services);
    // Each stub marks its group before the routine runs, also when it then fails.
    EXPECT_EQ(host_.use_marks[KELI_GROUP_MATRIX], 1);
    EXPECT_TRUE(host_.messages.empty());
  }

  refhost::Host host_;
};

}  // namespace kelitest

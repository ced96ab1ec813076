// One pass through the real module, to show that the reference host serves it
// as it serves the fake: both functions registered, a round trip through FFT
// and IFFT with relocation on, and clean books afterwards. The module's own
// behaviour is tested in tests/module.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/bits.h"

namespace {

TEST(RefhostRealModule, LoadsAndServesARoundTripWithCleanBooks) {
  refhost::Host host;
  host.faults.relocate = true;
  std::string error;
  ASSERT_EQ(refhost::host_open(host, KELIFFT_MODULE_PATH, &error), 0) << error;
  ASSERT_EQ(host.info.functions.size(), 2u);
  EXPECT_EQ(host.info.functions[0].name, "FFT");
  EXPECT_EQ(host.info.functions[1].name, "IFFT");
  EXPECT_EQ(host.info.module_name, "kelifft ");

  refhost::Matrix x;
  x.rows = 1;
  x.cols = 4;
  x.values = {1, 2, 3, 4};
  refhost::Matrix spectrum;
  int32_t status = -1;
  ASSERT_EQ(refhost::host_call(host, "FFT", x, &spectrum, &status, &error), 0) << error;
  ASSERT_EQ(status, KELI_STATUS_OK);
  ASSERT_EQ(spectrum.rows, 3);
  ASSERT_EQ(spectrum.cols, 2);
  // X[k] = sum x[j] e^{+2 pi i jk/4}: 10, -2 - 2i, -2.
  const double expected[] = {10, 0, -2, -2, -2, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(spectrum.values[i], expected[i], 1e-13) << i;

  refhost::Matrix back;
  ASSERT_EQ(refhost::host_call(host, "IFFT", spectrum, &back, &status, &error), 0) << error;
  ASSERT_EQ(status, KELI_STATUS_OK);
  ASSERT_EQ(back.rows, 4);
  ASSERT_EQ(back.cols, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back.values[i], 4 * x.values[i], 1e-12) << i;

  x.cols = 1;
  x.values = {1};
  ASSERT_EQ(refhost::host_call(host, "FFT", x, &back, &status, &error), 0) << error;
  EXPECT_EQ(status, KELI_STATUS_SHAPE);
  EXPECT_EQ(refhost::describe_status("FFT", KELI_STATUS_SHAPE),
            "FFT needs one real vector of at least 2 values");

  EXPECT_TRUE(host.faults_seen.empty()) << host.faults_seen.front();
  EXPECT_EQ(host.live_scratch, 0);
  EXPECT_EQ(host.unreleased_scratch, 0);
  EXPECT_EQ(host.use_marks[KELI_GROUP_MATRIX], 1);
  refhost::host_close(host);
}

}  // namespace

namespace {

// Without the fills (what kelhost runs with) the module gives the same bits
// for a length of each method, and every scratch block comes back.
TEST(RefhostRealModule, WithoutFillsTheResultsAreTheSame) {
  for (const int n : {15, 16, 12, 101}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    refhost::Matrix x;
    x.rows = n;
    x.cols = 1;
    for (int j = 0; j < n; ++j) x.values.push_back(std::sin(0.7 * j) + 0.25 * j);
    std::vector<double> results[2];
    for (const bool poison : {true, false}) {
      refhost::Host host;
      host.poison = poison;
      std::string error;
      ASSERT_EQ(refhost::host_open(host, KELIFFT_MODULE_PATH, &error), 0) << error;
      refhost::Matrix spectrum, back;
      int32_t status = -1;
      ASSERT_EQ(refhost::host_call(host, "FFT", x, &spectrum, &status, &error), 0) << error;
      ASSERT_EQ(status, KELI_STATUS_OK);
      ASSERT_EQ(refhost::host_call(host, "IFFT", spectrum, &back, &status, &error), 0) << error;
      ASSERT_EQ(status, KELI_STATUS_OK);
      EXPECT_EQ(host.live_scratch, 0);
      EXPECT_TRUE(host.faults_seen.empty());
      results[poison ? 0 : 1] = spectrum.values;
      results[poison ? 0 : 1].insert(results[poison ? 0 : 1].end(), back.values.begin(), back.values.end());
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(support::first_bit_difference(results[0].data(), results[1].data(), results[0].size()),
              results[0].size());
  }
}

}  // namespace

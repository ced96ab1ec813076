// "FFT" through the reference host: worked examples, statuses, the services
// it calls in their exact order, scratch sizes, relocation and exact zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "module_fixture.h"

namespace kelitest {
namespace {

using refhost::Matrix;

struct FftWorked {
  const char *name;
  std::vector<double> x;
  std::vector<std::pair<double, double>> rows;  // expected (re, im) rows
};

const FftWorked kFftExamples[] = {
    {"pow2_1234", {1, 2, 3, 4}, {{10, 0}, {-2, -2}, {-2, 0}}},
    {"direct_123", {1, 2, 3}, {{6, 0}, {-1.5, -0.86602540378443865}}},
    {"direct_12345",
     {1, 2, 3, 4, 5},
     {{15, 0}, {-2.5, -3.4409548011779334}, {-2.5, -0.81229924058226586}}},
    {"even_123456",
     {1, 2, 3, 4, 5, 6},
     {{21, 0}, {-3, -5.1961524227066320}, {-3, -1.7320508075688772}, {-3, 0}}},
    {"eight_ones", {1, 1, 1, 1, 1, 1, 1, 1}, {{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    // Two values: the half-length transform has length 1 and is the identity.
    {"two_values", {3, 5}, {{8, 0}, {-2, 0}}},
};

class FftExample : public ModuleTest, public ::testing::WithParamInterface<FftWorked> {};

TEST_P(FftExample, RowsAsWorkedByHand) {
  const FftWorked &e = GetParam();
  Matrix result;
  ASSERT_EQ(call("FFT", column(e.x), &result), KELI_STATUS_OK);
  ASSERT_EQ(result.rows, static_cast<int32_t>(e.rows.size()));
  ASSERT_EQ(result.cols, 2);
  for (size_t k = 0; k < e.rows.size(); ++k) {
    EXPECT_NEAR(result.values[2 * k], e.rows[k].first, 1e-13) << "row " << k;
    EXPECT_NEAR(result.values[2 * k + 1], e.rows[k].second, 1e-13) << "row " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Worked, FftExample, ::testing::ValuesIn(kFftExamples),
                         [](const auto &info) { return std::string(info.param.name); });

// Lengths on each side of every method boundary.
const int kLengths[] = {2, 3, 4, 5, 6, 8, 16, 97, 98, 99, 100, 101, 102, 127, 128, 129, 1000};

class FftLength : public ModuleTest, public ::testing::WithParamInterface<int> {};

TEST_P(FftLength, RowAndColumnGiveTheSameBits) {
  const std::vector<double> x = random_signal(GetParam(), 11);
  Matrix from_column, from_row;
  ASSERT_EQ(call("FFT", column(x), &from_column), KELI_STATUS_OK);
  ASSERT_EQ(call("FFT", row(x), &from_row), KELI_STATUS_OK);
  ASSERT_EQ(from_column.values.size(), from_row.values.size());
  for (size_t i = 0; i < from_row.values.size(); ++i)
    ASSERT_EQ(bits(from_column.values[i]), bits(from_row.values[i])) << i;
}

// With relocation, every create and alloc moves the data and poisons the old
// place: a read through a stale pointer would change the answer, a write
// would be caught by the host.
TEST_P(FftLength, RealFrequenciesHaveExactZeroImaginaryParts) {
  const int n = GetParam();
  Matrix result;
  ASSERT_EQ(call("FFT", column(random_signal(n, 13)), &result), KELI_STATUS_OK);
  EXPECT_EQ(bits(result.values[1]), bits(0.0)) << "DC";
  const double last = result.values.back();
  if (n % 2 == 0)
    EXPECT_EQ(bits(last), bits(0.0)) << "Nyquist";
  else
    EXPECT_NE(last, 0.0) << "odd n keeps the computed value";
}

INSTANTIATE_TEST_SUITE_P(Boundaries, FftLength, ::testing::ValuesIn(kLengths),
                         [](const auto &info) { return "n" + std::to_string(info.param); });

// Every method's successful call: the exact services with their arguments.

class FftServices : public ModuleTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(FftServices, ExactSequenceOfASuccessfulCall) {
  const MethodCase &c = GetParam();
  Matrix result;
  ASSERT_EQ(call("FFT", row(random_signal(c.n, 14)), &result), KELI_STATUS_OK);
  expect_successful_call(c.n / 2 + 1, 2, c.scratch_bytes);  // np x 2
}

INSTANTIATE_TEST_SUITE_P(Methods, FftServices, ::testing::ValuesIn(kMethods),
                         [](const auto &info) { return "n" + std::to_string(info.param.n); });

// Each status, in the order the checks run, with the services reached.

const StatusCase kFftStatuses[] = {
    {"no_data", 1, 4, -1, false, 1.5, {}, KELI_STATUS_NO_DATA, {kGet}},
    {"no_data_before_type", 1, 4, 0, false, 1.5, {}, KELI_STATUS_NO_DATA, {kGet}},
    {"type_zero", 1, 4, 0, true, 1.5, {}, KELI_STATUS_NOT_NUMERIC, {kGet}},
    {"type_positive", 1, 4, 7, true, 1.5, {}, KELI_STATUS_NOT_NUMERIC, {kGet}},
    {"type_before_shape", 2, 3, 0, true, 1.5, {}, KELI_STATUS_NOT_NUMERIC, {kGet}},
    {"one_by_one", 1, 1, -1, true, 1.5, {}, KELI_STATUS_SHAPE, {kGet}},
    {"two_by_three", 2, 3, -1, true, 1.5, {}, KELI_STATUS_SHAPE, {kGet}},
    {"empty_row", 1, 0, -1, true, 1.5, {}, KELI_STATUS_SHAPE, {kGet}},
    {"shape_before_refusal", 2, 2, -1, true, 1.5, refuse(), KELI_STATUS_SHAPE, {kGet}},
    {"refused", 1, 4, -1, true, 1.5, refuse(), KELI_STATUS_REFUSED, {kGet, kCheck}},
    {"no_result", 4, 1, -1, true, 1.5, no_result(), KELI_STATUS_NO_MEMORY, {kGet, kCheck, kCreate}},
    {"no_block", 4, 1, -1, true, 1.5, no_block(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate, kAlloc}},
    // A host that loses the argument or the result's values after the block
    // was taken: the block goes back, nothing is read or written.
    {"no_data_on_refetch", 4, 1, -1, true, 1.5, lost_argument(), KELI_STATUS_NO_DATA,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    {"no_result_data", 4, 1, -1, true, 1.5, lost_result(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    {"no_data_on_refetch_chirpz", 1, 101, -1, true, 1.5, lost_argument(), KELI_STATUS_NO_DATA,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    {"no_result_data_direct", 1, 5, -1, true, 1.5, lost_result(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
};

class FftStatus : public ModuleTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FftStatus, StatusAndServicesReached) { expect_status("FFT", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, FftStatus, ::testing::ValuesIn(kFftStatuses),
                         [](const auto &info) { return std::string(info.param.name); });

// A length whose scratch byte count does not fit 32 bits: status 1 without
// asking the host for a wrapped count. Odd n = 2^24 + 1 would need 2^31 bytes.
TEST_F(ModuleTest, FftLengthTooLongForOneBlockIsRefusedBeforeAllocating) {
  Matrix result;
  EXPECT_EQ(call("FFT", column(std::vector<double>((1 << 24) + 1, 0.25)), &result),
            KELI_STATUS_NO_MEMORY);
  EXPECT_EQ(services(), (Services{kGet, kCheck, kCreate}));
}

// The values come from the second fetch only: NaN and infinity pass through
// as the arithmetic makes them, without a failure.
TEST_F(ModuleTest, FftCarriesNonFiniteValuesThrough) {
  Matrix result;
  const double inf = std::numeric_limits<double>::infinity();
  ASSERT_EQ(call("FFT", column({1.0, inf, 2.0, 3.0}), &result), KELI_STATUS_OK);
  EXPECT_TRUE(std::isinf(result.values[0]) || std::isnan(result.values[0]));
  ASSERT_EQ(call("FFT", column({1.0, std::nan(""), 2.0}), &result), KELI_STATUS_OK);
  EXPECT_TRUE(std::isnan(result.values[0]));
}

}  // namespace
}  // namespace kelitest

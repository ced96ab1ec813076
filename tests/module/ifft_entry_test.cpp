// "IFFT" through the reference host: worked examples, the output-length rule,
// statuses, the services it calls in their exact order, scratch sizes and
// relocation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "module_fixture.h"

namespace kelitest {
namespace {

using refhost::Matrix;
using Rows = std::vector<std::pair<double, double>>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct IfftWorked {
  const char *name;
  Rows rows;
  std::vector<double> y;  // expected column
  double tolerance;
};

const IfftWorked kIfftExamples[] = {
    {"pow2_back_to_1234", {{10, 0}, {-2, -2}, {-2, 0}}, {4, 8, 12, 16}, 1e-13},
    // The imaginary part as FFT returns it for (1, 2, 3): three times the input.
    {"direct_back_to_123", {{6, 0}, {-1.5, -0.86602540378443865}}, {3, 6, 9}, 1e-13},
    // The imaginary part enters with +sin: the middle value is the larger.
    {"direct_sine_sign", {{3, 0}, {1, 1}}, {5, 3.7320508075688772, 0.26794919243112270}, 1e-13},
    {"one_row", {{5, 0}}, {5}, 0},
    {"one_row_nan_imaginary", {{5, kNaN}}, {5}, 0},
    // Two rows, zero last imaginary part: n = 2, and (a+b, a-b) gives (2a, 2b).
    {"two_values", {{8, 0}, {-2, 0}}, {6, 10}, 0},
    // An odd-length spectrum whose last imaginary part is exactly zero is
    // taken as even: 2 np - 2 values.
    {"zero_last_imaginary_is_even", {{6, 0}, {-1.5, 0}}, {4.5, 7.5}, 0},
    // For even n a nonzero im[0] adds -(-1)^m im[0] to y[m].
    {"even_dc_imaginary", {{10, 1}, {-2, -2}, {-2, 0}}, {3, 9, 11, 17}, 1e-13},
};

class IfftExample : public ModuleTest, public ::testing::WithParamInterface<IfftWorked> {};

TEST_P(IfftExample, ColumnAsWorkedByHand) {
  const IfftWorked &e = GetParam();
  Matrix result;
  ASSERT_EQ(call("IFFT", spectrum(e.rows), &result), KELI_STATUS_OK);
  ASSERT_EQ(result.rows, static_cast<int32_t>(e.y.size()));
  ASSERT_EQ(result.cols, 1);
  for (size_t m = 0; m < e.y.size(); ++m)
    EXPECT_NEAR(result.values[m], e.y[m], e.tolerance) << "y[" << m << "]";
}

INSTANTIATE_TEST_SUITE_P(Worked, IfftExample, ::testing::ValuesIn(kIfftExamples),
                         [](const auto &info) { return std::string(info.param.name); });

// A NaN as the last imaginary part counts as zero for the length; the values
// then carry the NaN.
TEST_F(ModuleTest, IfftTakesNaNLastImaginaryPartAsEvenLength) {
  Matrix result;
  ASSERT_EQ(call("IFFT", spectrum({{6, 0}, {1, 1}, {-1.5, kNaN}}), &result), KELI_STATUS_OK);
  EXPECT_EQ(result.rows, 4);
}

// im[0] is not read for odd n.
TEST_F(ModuleTest, IfftIgnoresDcImaginaryPartForOddLengths) {
  Matrix plain, with_dc;
  ASSERT_EQ(call("IFFT", spectrum({{3, 0}, {1, 1}}), &plain), KELI_STATUS_OK);
  ASSERT_EQ(call("IFFT", spectrum({{3, 123.0}, {1, 1}}), &with_dc), KELI_STATUS_OK);
  ASSERT_EQ(plain.values.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bits(plain.values[i]), bits(with_dc.values[i]));
}

class IfftServices : public ModuleTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(IfftServices, ExactSequenceOfASuccessfulCall) {
  const MethodCase &c = GetParam();
  Matrix result;
  ASSERT_EQ(call("IFFT", spectrum_of_length(c.n, 21), &result), KELI_STATUS_OK);
  ASSERT_EQ(result.rows, c.n);
  expect_successful_call(c.n, 1, c.scratch_bytes);  // n x 1
}

INSTANTIATE_TEST_SUITE_P(Methods, IfftServices, ::testing::ValuesIn(kMethods),
                         [](const auto &info) { return "n" + std::to_string(info.param.n); });

// One row: the result is written through the pointer of host_create_result
// after a second fetch; no scratch block, no logarithm.
TEST_F(ModuleTest, IfftOfOneRowNeedsNoScratch) {
  Matrix result;
  ASSERT_EQ(call("IFFT", spectrum({{-2.5, 0}}), &result), KELI_STATUS_OK);
  EXPECT_EQ(services(), (Services{kGet, kCheck, kCreate, kGet}));
  ASSERT_EQ(result.values.size(), 1u);
  EXPECT_EQ(result.values[0], -2.5);
}


const StatusCase kIfftStatuses[] = {
    {"no_data", 3, 2, -1, false, 0, {}, KELI_STATUS_NO_DATA, {kGet}},
    {"no_data_before_type", 3, 2, 0, false, 0, {}, KELI_STATUS_NO_DATA, {kGet}},
    {"type_zero", 3, 2, 0, true, 0, {}, KELI_STATUS_NOT_NUMERIC, {kGet}},
    {"type_before_shape", 2, 3, 0, true, 0, {}, KELI_STATUS_NOT_NUMERIC, {kGet}},
    {"three_columns", 2, 3, -1, true, 0, {}, KELI_STATUS_SHAPE, {kGet}},
    {"one_column", 3, 1, -1, true, 0, {}, KELI_STATUS_SHAPE, {kGet}},
    {"columns_before_refusal", 3, 1, -1, true, 0, refuse(), KELI_STATUS_SHAPE, {kGet}},
    {"refused", 3, 2, -1, true, 0, refuse(), KELI_STATUS_REFUSED, {kGet, kCheck}},
    {"refusal_before_one_row", 1, 2, -1, true, 0.5, refuse(), KELI_STATUS_REFUSED,
     {kGet, kCheck}},
    {"one_row_imaginary", 1, 2, -1, true, 0.5, {}, KELI_STATUS_SHAPE, {kGet, kCheck}},
    // Two columns and no rows: there is no coefficient to read.
    {"no_rows", 0, 2, -1, true, 0, {}, KELI_STATUS_SHAPE, {kGet, kCheck}},
    {"no_result", 3, 2, -1, true, 0, no_result(), KELI_STATUS_NO_MEMORY, {kGet, kCheck, kCreate}},
    {"no_result_one_row", 1, 2, -1, true, 0, no_result(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate}},
    {"no_block", 3, 2, -1, true, 0, no_block(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate, kAlloc}},
    // A host that loses the argument or the result's values after the block
    // was taken: the block goes back, nothing is read or written.
    {"no_data_on_refetch", 3, 2, -1, true, 0, lost_argument(), KELI_STATUS_NO_DATA,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    {"no_result_data", 3, 2, -1, true, 0, lost_result(), KELI_STATUS_NO_MEMORY,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    {"no_data_on_refetch_odd", 60, 2, -1, true, 0.5, lost_argument(), KELI_STATUS_NO_DATA,
     {kGet, kCheck, kCreate, kAlloc, kResultData, kGet, kFree}},
    // One row reads its value from the second fetch, with no block to return.
    {"no_data_on_refetch_one_row", 1, 2, -1, true, 0, lost_argument(), KELI_STATUS_NO_DATA,
     {kGet, kCheck, kCreate, kGet}},
};

class IfftStatus : public ModuleTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(IfftStatus, StatusAndServicesReached) { expect_status("IFFT", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, IfftStatus, ::testing::ValuesIn(kIfftStatuses),
                         [](const auto &info) { return std::string(info.param.name); });

// Odd n = 2^24 + 1 needs a block of 2^31 bytes: status 1, no wrapped count.
TEST_F(ModuleTest, IfftLengthTooLongForOneBlockIsRefusedBeforeAllocating) {
  Matrix argument = spectrum_of_length(3, 23);
  argument.rows = (1 << 23) + 1;
  argument.values.assign(static_cast<size_t>(argument.rows) * 2, 0.5);
  Matrix result;
  EXPECT_EQ(call("IFFT", argument, &result), KELI_STATUS_NO_MEMORY);
  EXPECT_EQ(services(), (Services{kGet, kCheck, kCreate}));
}

}  // namespace
}  // namespace kelitest

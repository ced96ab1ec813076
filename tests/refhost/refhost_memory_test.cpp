// Memory the host hands out: relocation of matrix values, detection of reads
// and writes through stale pointers, and the books on scratch blocks.
//
// Built with AddressSanitizer, the host poisons stale storage, so a stale
// access stops the process with a sanitizer report; the rows below then
// expect exactly that death instead of a NaN or a fault in the books.
#include <cmath>

#include "tests/refhost/fake_fixture.h"

namespace refhost_test {
namespace {

using refhost::Matrix;

// A script that follows the rules for moving data: after host_create_result
// the argument is fetched again, after host_alloc the result pointer comes
// from host_result_data. n is the argument's length.
std::vector<Step> refetching_script(int64_t n, int64_t scratch_bytes = 64) {
  return {{fake::kGetArgument, 0},
          {fake::kCheckArgument},
          {fake::kCreateResult, 1, n, 1},
          {fake::kAlloc, 0, scratch_bytes},
          {fake::kResultData, 1},
          {fake::kGetArgument, 1},
          {fake::kCopyToResult, 1, n},
          {fake::kFree, 0},
          {fake::kReturn, 0}};
}

// The one-value path: the pointer of host_create_result is used directly
// across a second host_get_argument, with no host_alloc in between.
std::vector<Step> direct_result_script() {
  return {{fake::kGetArgument, 0},
          {fake::kCreateResult, 1, 1, 1},
          {fake::kGetArgument, 1},
          {fake::kCopyToResult, 1, 1}};
}

struct MoveRow {
  const char *name;
  bool relocate;
  bool direct;  // direct_result_script instead of refetching_script
};
void PrintTo(const MoveRow &row, std::ostream *out) { *out << row.name; }

const MoveRow kMoves[] = {
    {"refetching_in_place", false, false},
    {"refetching_relocated", true, false},
    {"direct_result_relocated", true, true},
};

class RefhostRelocation : public FakeModuleTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(RefhostRelocation, AModuleThatRefetchesGetsItsAnswer) {
  const MoveRow &row = GetParam();
  open();
  host_.faults.relocate = row.relocate;
  const std::vector<double> x = {1.5, -2, 3, 0.25, 8};
  const int64_t n = row.direct ? 1 : static_cast<int64_t>(x.size());
  Matrix result;
  EXPECT_EQ(run(row.direct ? direct_result_script() : refetching_script(n), column(x), &result), 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  ASSERT_EQ(result.rows, n);
  ASSERT_EQ(result.cols, 1);
  for (int64_t k = 0; k < n; ++k) EXPECT_EQ(result.values[k], 2 * x[k]) << k;

  const std::vector<fake::Observation> o = seen();
  if (row.direct) {
    // host_create_result moved the argument; host_get_argument moves nothing.
    EXPECT_NE(o[0].i[3], o[2].i[3]);
  } else {
    EXPECT_EQ(o[0].i[3] != o[5].i[3], row.relocate);  // argument, first and second fetch
    EXPECT_EQ(o[2].i[0] != o[4].i[0], row.relocate);  // result, create and result_data
  }
  EXPECT_EQ(host_.live_scratch, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostRelocation, ::testing::ValuesIn(kMoves),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the matrices are during a call. Without the fills the host trusts
// the module and leaves them where the caller has them: the argument is read
// in the caller's Matrix, and the vector handed back is the one the module
// wrote. With the fills, or with relocation (which poisons what it moves
// away from), it works on copies of its own. The caller's argument never
// changes, and a scratch block of a page starts on a cache line.
struct PlaceRow {
  const char *name;
  bool poison;
  bool relocate;
  bool in_place;
};
void PrintTo(const PlaceRow &row, std::ostream *out) { *out << row.name; }

const PlaceRow kPlaces[] = {
    {"fills_copies", true, false, false},
    {"no_fills_in_place", false, false, true},
    {"no_fills_relocated_copies", false, true, false},
};

class RefhostPlacement : public FakeModuleTest, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(RefhostPlacement, LeavesTheCallersMatricesWhereTheyAreOnlyWithoutFillsOrMoves) {
  const PlaceRow &row = GetParam();
  open();
  host_.poison = row.poison;
  host_.faults.relocate = row.relocate;
  const std::vector<double> x = {1.5, -2, 3, 0.25, 8};
  const Matrix argument = column(x);
  Matrix result;
  EXPECT_EQ(run(refetching_script(5, 4096), argument, &result), 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  EXPECT_EQ(argument.values, x);
  ASSERT_EQ(result.values.size(), x.size());
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(result.values[k], 2 * x[k]) << k;

  const std::vector<fake::Observation> o = seen();
  ASSERT_EQ(o.size(), 9u);
  const auto address = [](const std::vector<double> &v) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.data()));
  };
  EXPECT_EQ(o[0].i[3] == address(argument.values), row.in_place);  // first fetch
  EXPECT_EQ(o[5].i[3] == address(argument.values), row.in_place);  // after create and alloc
  EXPECT_EQ(o[4].i[0] == address(result.values), row.in_place);    // host_result_data
  EXPECT_EQ(o[3].i[0] % KELI_SCRATCH_ALIGNMENT, 0);                  // host_alloc
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostPlacement, ::testing::ValuesIn(kPlaces),
                         [](const auto &info) { return std::string(info.param.name); });

// A call in place writes its result into the storage of the Matrix it
// fills, left from the call before: results that shrink and grow come out
// whole, with no value of the earlier result left in them.
TEST_F(FakeModuleTest, ACallInPlaceReusesTheResultsStorageAtAnySize) {
  open();
  host_.poison = false;
  Matrix result;
  for (const std::vector<double> &x : {std::vector<double>{1, 2, 3, 4, 5}, std::vector<double>{-7, 9},
                                       std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}}) {
    const int64_t n = static_cast<int64_t>(x.size());
    EXPECT_EQ(run(refetching_script(n), column(x), &result), 0);
    ASSERT_EQ(result.values.size(), x.size());
    EXPECT_EQ(result.rows, n);
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(result.values[k], 2 * x[k]) << k;
  }
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

// A result created twice is a fault; the second one is the call's result,
// with or without the fills (the first stays allocated, poisoned, until the
// call ends, also when it was made in place).
TEST_F(FakeModuleTest, AResultCreatedTwiceIsAFaultAndTheSecondIsTheResult) {
  for (const bool poison : {true, false}) {
    SCOPED_TRACE(poison ? "fills" : "no fills");
    open();
    host_.poison = poison;
    Matrix result;
    EXPECT_EQ(run({{fake::kCreateResult, 1, 2, 1},
                   {fake::kCreateResult, 1, 3, 1},
                   {fake::kGetArgument, 0},
                   {fake::kCopyToResult, 0, 3},
                   {fake::kReturn, 0}},
                  column({4, 5, 6}), &result),
              0);
    EXPECT_EQ(host_.faults_seen,
              std::vector<std::string>{
                  "result created twice: host_create_result was called again in one call"});
    EXPECT_EQ(result.rows, 3);
    EXPECT_EQ(result.values, (std::vector<double>{8, 10, 12}));
    refhost::host_close(host_);
    refhost::host_reset_books(host_);
  }
}

struct StaleRow {
  const char *name;
  bool relocate;
  std::vector<Step> steps;
  int nan_step;       // >= 0: the observation of this step must be NaN
  const char *fault;  // otherwise: the fault the write leaves in the books
};
void PrintTo(const StaleRow &row, std::ostream *out) { *out << row.name; }

const StaleRow kStale[] = {
    {"read_argument_after_create", true,
     {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 2, 1}, {fake::kSumArgument, 0, 2}}, 2, ""},
    {"read_argument_after_alloc", true,
     {{fake::kGetArgument, 0}, {fake::kAlloc, 0, 16}, {fake::kSumArgument, 0, 2}, {fake::kFree, 0}},
     2, ""},
    {"write_argument_after_create", true,
     {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 2, 1}, {fake::kWriteArgument, 0, 1}}, -1,
     "write through a stale pointer: the module wrote to argument storage after the host had moved it"},
    {"write_result_after_alloc", true,
     {{fake::kCreateResult, 1, 2, 1},
      {fake::kAlloc, 0, 16},
      {fake::kGetArgument, 0},
      {fake::kCopyToResult, 0, 2},
      {fake::kFree, 0}},
     -1,
     "write through a stale pointer: the module wrote to result storage after the host had moved it"},
    {"write_scratch_after_free", false,
     {{fake::kAlloc, 0, 16}, {fake::kCopySlot, 1, 0}, {fake::kFree, 0}, {fake::kWriteScratch, 1, 3}},
     -1,
     "write through a stale pointer: the module wrote to released scratch storage after the host "
     "had freed it"},
};

class RefhostStaleAccess : public FakeModuleTest, public ::testing::WithParamInterface<StaleRow> {};

TEST_P(RefhostStaleAccess, IsCaught) {
  const StaleRow &row = GetParam();
  open();
  host_.faults.relocate = row.relocate;
  if (refhost::stale_access_traps()) {
    EXPECT_DEATH(run(row.steps, column({4, 5})), "use-after-poison");
    return;
  }
  EXPECT_EQ(run(row.steps, column({4, 5})), 0);
  if (row.nan_step >= 0) {
    const std::vector<fake::Observation> o = seen();
    ASSERT_GT(o.size(), static_cast<std::size_t>(row.nan_step));
    EXPECT_TRUE(std::isnan(o[row.nan_step].d)) << o[row.nan_step].d;
    EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  } else {
    EXPECT_EQ(host_.faults_seen, std::vector<std::string>{row.fault});
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostStaleAccess, ::testing::ValuesIn(kStale),
                         [](const auto &info) { return std::string(info.param.name); });

struct ScratchRow {
  const char *name;
  std::vector<Step> steps;
  int32_t status;
  const char *fault;  // "" for none
  int unreleased;
};
void PrintTo(const ScratchRow &row, std::ostream *out) { *out << row.name; }

const ScratchRow kScratch[] = {
    {"released", {{fake::kAlloc, 0, 32}, {fake::kFree, 0}}, 0, "", 0},
    {"two_blocks_released", {{fake::kAlloc, 0, 32}, {fake::kAlloc, 1, 8}, {fake::kFree, 1}, {fake::kFree, 0}},
     0, "", 0},
    {"double_free",
     {{fake::kAlloc, 0, 32}, {fake::kCopySlot, 1, 0}, {fake::kFree, 0}, {fake::kFree, 1}},
     0, "double free: host_free of ", 0},
    {"unknown_block", {{fake::kForeignSlot, 0}, {fake::kFree, 0}}, 0, "unknown block: host_free of ", 0},
    {"null_block", {{fake::kFree, 0}}, 0, "unknown block: host_free was given a null block", 0},
    {"kept_on_success", {{fake::kAlloc, 0, 32}}, 0,
     "scratch block not released: SCRIPT returned 0 with 1 scratch block(s) still live", 1},
    {"kept_on_failure", {{fake::kAlloc, 0, 32}, {fake::kReturn, 101}}, 101, "", 1},
};

class RefhostScratchBooks : public FakeModuleTest, public ::testing::WithParamInterface<ScratchRow> {};

TEST_P(RefhostScratchBooks, CatchWhatTheModuleGetsWrong) {
  const ScratchRow &row = GetParam();
  open();
  EXPECT_EQ(run(row.steps, column({1, 2})), row.status);
  if (row.fault[0] == '\0') {
    EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  } else {
    ASSERT_EQ(host_.faults_seen.size(), 1u) << all_faults(host_);
    EXPECT_EQ(host_.faults_seen[0].rfind(row.fault, 0), 0u) << host_.faults_seen[0];
  }
  EXPECT_EQ(host_.unreleased_scratch, row.unreleased);
  EXPECT_EQ(host_.live_scratch, 0);  // the host settled what the module left
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostScratchBooks, ::testing::ValuesIn(kScratch),
                         [](const auto &info) { return std::string(info.param.name); });

using RefhostScratch = FakeModuleTest;

// A released block stays out of circulation until the call ends, so a later
// free of its address is known for a double free, not taken for a new block.
TEST_F(RefhostScratch, AReleasedBlockIsNotHandedOutAgainWithinACall) {
  open();
  EXPECT_EQ(run({{fake::kAlloc, 0, 24}, {fake::kFree, 0}, {fake::kAlloc, 1, 24}, {fake::kFree, 1}},
                column({1, 2})),
            0);
  const std::vector<fake::Observation> o = seen();
  EXPECT_NE(o[0].i[0], o[2].i[0]);
  EXPECT_EQ(host_.scratch_sizes, (std::vector<int32_t>{24, 24}));
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  EXPECT_EQ(host_.live_scratch, 0);
}

}  // namespace
}  // namespace refhost_test

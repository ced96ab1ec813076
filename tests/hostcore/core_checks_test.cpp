// The checks the core makes for every host, seen from a storage of the
// test's own: what the module hands a service is checked before the storage
// is asked, and a request the core refuses never reaches the storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostcore/host_core.h"
#include "tests/hostcore/core_script.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_module.h"

namespace hostcore_test {
namespace {

// Counts what the core asks and answers with a small vector of its own.
struct CountingStorage final : hostcore::Storage {
  // Logs each fetch index and hands back the same descriptor, pointing into values, so a test can
  // check that the module sees this storage's own address.
  hostcore::Argument argument(int fetch) noexcept override {
    fetches.push_back(fetch);
    return {3, 1, -1, values.data()};
  }
  int32_t check_argument() noexcept override {
    ++checks;
    return 0;
  }
  // Each factor is widened to size_t before the multiply. Negative sizes never get here, because
  // the core refuses them first, as the negative_rows and negative_cols rows check.
  double *create_result(int32_t rows, int32_t cols) noexcept override {
    ++creates;
    result.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
    return result.data();
  }
  double *result_data() noexcept override { return result.data(); }
  // Keeps a single block: each allocation replaces the one before it, so only the latest address
  // stays valid.
  void *allocate_scratch(int64_t bytes) noexcept override {
    ++allocations;
    block.assign(static_cast<std::size_t>(bytes), 0);
    return block.data();
  }
  // Accepts only the latest allocate_scratch block. Any other address fails with a reason worded
  // like the core's own unknown-block faults.
  bool release_scratch(void *given, std::string *why) noexcept override {
    ++releases;
    if (given == block.data()) return true;
    *why = "unknown block: not this storage's";
    return false;
  }
  void served(const hostcore::ServiceCall &) noexcept override { ++served_calls; }
  void message(const hostcore::Message &) noexcept override { ++messages; }

  // Three values that sum to 7, which the first test expects the module's sum of the argument to
  // observe.
  std::vector<double> values{1.0, 2.0, 4.0};
  std::vector<double> result;
  std::vector<unsigned char> block;
  std::vector<int> fetches;
  int checks = 0, creates = 0, allocations = 0, releases = 0, served_calls = 0, messages = 0;
};

class CoreChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_controls_open(FAKE_MODULE_PATH, &fake_), "");
    // The storage must be attached before core_open, which refuses to open without one, as
    // OpensNothingWithoutAStorage shows.
    core_.storage = &storage_;
  }
  void TearDown() override {
    // The core is closed before the fake's controls, the reverse of the order they were opened in.
    hostcore::core_close(core_);
    fake_controls_close(&fake_);
  }

  void open() {
    std::string error;
    ASSERT_EQ(hostcore::core_open(core_, FAKE_MODULE_PATH, &error), 0) << error;
  }

  // Runs steps as "SCRIPT"; returns what each step observed.
  std::vector<fake::Observation> run(const std::vector<fake::Step> &steps) {
    return run_core_script(core_, fake_, steps.data(), static_cast<int>(steps.size()));
  }

  // True when any recorded fault starts with prefix. rfind at position 0 can only match at the
  // start, so a row needs to name only a fault's leading words.
  bool has_fault(const std::string &prefix) const {
    for (const std::string &fault : core_.faults_seen)
      if (fault.rfind(prefix, 0) == 0) return true;
    return false;
  }

  CountingStorage storage_;
  hostcore::Core core_;
  FakeControls fake_;
};

TEST_F(CoreChecks, ServesTheStoragesArgumentAndResult) {
  open();
  const std::vector<fake::Observation> o = run({{fake::kGetArgument, 0},
                                                {fake::kSumArgument, 0, 3},
                                                {fake::kCheckArgument},
                                                {fake::kCreateResult, 1, 3, 1},
                                                {fake::kCopyToResult, 0, 3},
                                                {fake::kGetArgument, 1},
                                                {fake::kReturn, 0}});
  // Seven steps, one observation each.
  ASSERT_EQ(o.size(), 7u);
  EXPECT_EQ(o[0].i[0], 3);
  EXPECT_EQ(o[0].i[1], 1);
  EXPECT_EQ(o[0].i[3], reinterpret_cast<intptr_t>(storage_.values.data()));  // no copy on the way
  EXPECT_EQ(o[1].d, 7.0);
  EXPECT_EQ(o[2].i[0], 0);
  EXPECT_EQ(storage_.result, (std::vector<double>{2.0, 4.0, 8.0}));
  EXPECT_EQ(storage_.fetches, (std::vector<int>{0, 1}));  // counted from 0 in each call
  EXPECT_TRUE(hostcore::core_result_created(core_));
  EXPECT_EQ(storage_.served_calls, 4);  // two fetches, the check, the result
  EXPECT_TRUE(core_.faults_seen.empty());
}

// A request the core refuses: the fault it records, whether the storage
// was asked at all, and what the module got back.
struct RefusalRow {
  const char *name;
  fake::Step step;
  const char *fault;
  // Points at the CountingStorage counter that must stay 0, read through storage_.*asked.
  int CountingStorage::*asked;  // the storage's counter for this service
  int64_t returned;             // what the step observed in i[0]
};

const RefusalRow kRefusals[] = {
    // The fake's raw call passes 0 where the call's reference is 1.
    {"check_with_an_unknown_reference",
     {fake::kRaw, KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT},
     "unknown argument reference: host_check_argument was given 0, the call's is 1",
     &CountingStorage::checks, 1},
    {"result_number_2", {fake::kCreateResult, 2, 1, 1},
     "unknown result: host_create_result was asked for result 2", &CountingStorage::creates, 0},
    {"negative_rows", {fake::kCreateResult, 1, -1, 2}, nullptr, &CountingStorage::creates, 0},
    {"negative_cols", {fake::kCreateResult, 1, 2, -3}, nullptr, &CountingStorage::creates, 0},
    {"result_data_before_create", {fake::kResultData, 1},
     "unknown result: host_result_data was asked for result 1", &CountingStorage::creates, 0},
    {"free_of_a_null_block", {fake::kFree, 0}, "unknown block: host_free was given a null block",
     &CountingStorage::releases, 0},
    {"zero_bytes_of_scratch", {fake::kAlloc, 0, 0}, nullptr, &CountingStorage::allocations, 0},
};

// Reuses the CoreChecks fixture with a row parameter, so each refusal gets a fresh storage and a
// freshly opened fake.
class CoreRefusal : public CoreChecks, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(CoreRefusal, RecordsTheFaultAndLeavesTheStorageAlone) {
  const RefusalRow &row = GetParam();
  open();
  const std::vector<fake::Observation> o = run({row.step, {fake::kReturn, 0}});
  ASSERT_GE(o.size(), 1u);
  EXPECT_EQ(o[0].i[0], row.returned);
  // Every refusal row expects its counter untouched: the core answers the module without asking
  // the storage.
  EXPECT_EQ(storage_.*row.asked, 0);
  // A null fault means the core refuses silently and leaves faults_seen empty.
  if (row.fault != nullptr) {
    EXPECT_TRUE(has_fault(row.fault)) << (core_.faults_seen.empty() ? "" : core_.faults_seen[0]);
  } else {
    EXPECT_TRUE(core_.faults_seen.empty()) << core_.faults_seen[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CoreRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreChecks, ASecondResultIsAFaultAndTheStorageMakesIt) {
  open();
  (void)run({{fake::kCreateResult, 1, 1, 1}, {fake::kCreateResult, 1, 2, 1}, {fake::kReturn, 0}});
  EXPECT_EQ(storage_.creates, 2);
  EXPECT_TRUE(has_fault("result created twice"));
}

TEST_F(CoreChecks, AllocatorFlagsOtherThanTheRegistrationFlagsAreAFault) {
  fake::Config config;
  // XOR with 1 flips only the lowest bit, so these flags differ from the registration flags in
  // that bit alone.
  config.alloc_flags = KELI_ALLOC_FLAGS ^ 1;
  fake_.configure(&config);
  open();
  EXPECT_TRUE(has_fault("allocator flags: "));
  ASSERT_FALSE(core_.allocations.empty());
  EXPECT_NE(core_.allocations[0].block, nullptr);  // recorded, not refused
}

TEST_F(CoreChecks, RefusesToCallWhatIsNotThere) {
  std::string error;
  int32_t status = 77;
  // Before core_open no module is loaded, so the call returns 1 and the error says so.
  EXPECT_EQ(hostcore::core_call(core_, 1, &status, &error), 1);
  EXPECT_EQ(error, "no module is loaded");
  open();
  // The test expects the fake module to register none of these numbers, zero and a negative one
  // among them. Each fails with a message that names the number.
  for (const int number : {0, 3, -1}) {
    EXPECT_EQ(hostcore::core_call(core_, number, &status, &error), 1) << number;
    EXPECT_EQ(error, "the module registers no function number " + std::to_string(number));
  }
  // A failed call never writes the status: it still holds 77 from before the first call, and no
  // service reached the storage.
  EXPECT_EQ(status, 77);
  EXPECT_EQ(storage_.served_calls, 0);
}

TEST_F(CoreChecks, OpensNothingWithoutAStorage) {
  core_.storage = nullptr;
  std::string error;
  // core_open fails and leaves both state and library null, so TearDown's core_close runs on an
  // unopened core.
  EXPECT_NE(hostcore::core_open(core_, FAKE_MODULE_PATH, &error), 0);
  EXPECT_NE(error.find("no storage"), std::string::npos) << error;
  EXPECT_EQ(core_.state, nullptr);
  EXPECT_EQ(core_.library, nullptr);
}

}  // namespace
}  // namespace hostcore_test

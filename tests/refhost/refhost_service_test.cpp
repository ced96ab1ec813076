// Serving the module: what each service delivers and records, the fault
// flags, the requests the host refuses, and the use marks and error value
// the module reads through the host context.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/refhost/fake_fixture.h"

namespace refhost_test {
namespace {

using refhost::Matrix;
using refhost::ServiceCall;

using RefhostServices = FakeModuleTest;

// Runs one script through every service and checks three records of it against each other: what
// the fake module observed, the host's list of calls, and the trace the host printed.
TEST_F(RefhostServices, CallsAreRecordedInOrderWithTheWordsTheStubPassed) {
  open();
  char *text = nullptr;
  std::size_t length = 0;
  // The memstream's text and length are only settled by the fclose below, so the printed trace is
  // read after that close and before the buffer is freed.
  std::FILE *trace = open_memstream(&text, &length);
  ASSERT_NE(trace, nullptr);
  host_.trace = trace;
  // The host passes the address of this reference to the entry and hands its value to the argument
  // services as their first word, which the checks of 5 below rely on.
  host_.argument_reference = 5;

  Matrix argument;
  argument.rows = 2;
  argument.cols = 3;
  // kSumArgument over these six values gives 1+2+3+4+5+6.5 = 21.5. The type is left at its
  // default, which get_argument reports as -1.
  argument.values = {1, 2, 3, 4, 5, 6.5};
  Matrix result;
  // Nine steps but only seven host calls: kSumArgument and kReturn work inside the module, and the
  // 101 of kReturn becomes the call's status.
  const int32_t status = run({{fake::kGetArgument, 0},
                              {fake::kSumArgument, 0, 6},
                              {fake::kCheckArgument},
                              {fake::kCreateResult, 1, 3, 2},
                              {fake::kResultData, 1},
                              {fake::kAlloc, 0, 48},
                              {fake::kFree, 0},
                              {fake::kNote, KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B},
                              {fake::kReturn, 101}},
                             argument, &result);
  std::fclose(trace);
  host_.trace = nullptr;
  // Copied before the free, since printed must outlive the buffer that open_memstream allocated.
  const std::string printed(text, length);
  std::free(text);

  EXPECT_EQ(status, 101);
  EXPECT_EQ(*fake_.last_reference(), 5);  // the entry got the address of the reference
  const std::vector<fake::Observation> o = seen();
  // The fake records one observation per step, including the steps that call no service.
  ASSERT_EQ(o.size(), 9u);
  EXPECT_EQ(o[0].i[0], 2);
  EXPECT_EQ(o[0].i[1], 3);
  EXPECT_EQ(o[0].i[2], -1);
  // o[0] holds the four variables get_argument filled: rows, cols, type, and the data address.
  EXPECT_NE(o[0].i[3], reinterpret_cast<intptr_t>(argument.values.data()));  // the host's own copy
  EXPECT_EQ(o[1].d, 21.5);
  // 0 is the check's answer for an accepted argument; the refuse_argument flag turns it into 1.
  EXPECT_EQ(o[2].i[0], 0);
  EXPECT_NE(o[3].i[0], 0);
  EXPECT_EQ(o[4].i[0], o[3].i[0]);  // nothing moves without relocation
  EXPECT_NE(o[5].i[0], 0);
  EXPECT_EQ(o[6].i[0], 0);  // host_free cleared the variable

  // The seven service calls the script should cause, in order; the sum and the return are absent
  // because they reach no host routine.
  const struct {
    int32_t group, service;
  } expected[] = {{KELI_GROUP_MATRIX, KELI_SERVICE_GET_ARGUMENT},
                  {KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT},
                  {KELI_GROUP_MATRIX, KELI_SERVICE_CREATE_RESULT},
                  {KELI_GROUP_MATRIX, KELI_SERVICE_RESULT_DATA},
                  {KELI_GROUP_MATRIX, KELI_SERVICE_ALLOC},
                  {KELI_GROUP_MATRIX, KELI_SERVICE_FREE},
                  {KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE}};
  ASSERT_EQ(host_.calls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(host_.calls[i].group, expected[i].group) << i;
    EXPECT_EQ(host_.calls[i].service, expected[i].service) << i;
  }
  const ServiceCall &get = host_.calls[0];
  EXPECT_EQ(get.args[0], 5);
  // Words 1 to 4 of get_argument are the addresses of the module's four variables, so none is
  // zero.
  for (int i = 1; i < 5; ++i) EXPECT_NE(get.args[i], 0) << i;
  EXPECT_EQ(host_.calls[1].args[0], 5);
  EXPECT_EQ(host_.calls[2].args[0], 1);
  EXPECT_EQ(host_.calls[2].args[1], 3);
  EXPECT_EQ(host_.calls[2].args[2], 2);
  // The result word recorded for create_result is the storage address the module observed.
  EXPECT_EQ(host_.calls[2].result, o[3].i[0]);
  EXPECT_EQ(host_.calls[4].args[1], 48);
  EXPECT_EQ(host_.calls[5].args[0], host_.calls[4].args[0]);  // the same variable
  // One requested size per host_alloc, here the 48 bytes of step six.
  EXPECT_EQ(host_.scratch_sizes, std::vector<int32_t>{48});
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].service, KELI_SERVICE_NOTE);
  EXPECT_EQ(host_.messages[0].code_a, KELI_MSG_KERNEL_A);
  EXPECT_EQ(host_.messages[0].code_b, KELI_MSG_KERNEL_B);

  // The trace printed every call as it was recorded.
  std::string lines;
  // Rebuilt from the recorded calls, so this also shows that the trace printed each call once, in
  // recording order, with a newline after each.
  for (const ServiceCall &call : host_.calls) lines += refhost::format_service_call(call) + "\n";
  EXPECT_EQ(printed, lines);

  // The result was created but not filled: it comes back as the host's fill.
  EXPECT_EQ(result.rows, 3);
  EXPECT_EQ(result.cols, 2);
  ASSERT_EQ(result.values.size(), 6u);
  // bits_of compares bit patterns, so the host's fill must match exactly; an equal value with
  // another pattern would fail.
  for (double v : result.values) EXPECT_EQ(bits_of(v), refhost::kUnfilledResult);

  // The module sets the use marks of the groups it called, no others.
  for (int group = 0; group < KELI_SERVICE_GROUPS; ++group) {
    // Only groups 138's matrix services and the system group were reached, so only those two marks
    // may be set.
    const bool used = group == KELI_GROUP_MATRIX || group == KELI_GROUP_SYSTEM;
    EXPECT_EQ(host_.use_marks[group], used ? 1 : 0) << group;
  }
  // Resetting the books clears the calls and the use marks but leaves allocator_calls counting.
  refhost::host_reset_books(host_);
  EXPECT_EQ(host_.use_marks[KELI_GROUP_MATRIX], 0);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(host_.allocator_calls, 2);  // counts since host_open, across resets
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

// One argument matrix and the rows, cols, type and data presence that get_argument should report
// for it.
struct ArgumentRow {
  const char *name;
  Matrix argument;
  int32_t rows, cols, type;
  bool data;
};
// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo(const ArgumentRow &row, std::ostream *out) { *out << row.name; }

Matrix matrix(int32_t rows, int32_t cols, int32_t type, bool has_data, std::vector<double> values) {
  Matrix m;
  m.rows = rows;
  m.cols = cols;
  m.type = type;
  m.has_data = has_data;
  m.values = std::move(values);
  return m;
}

// Empty and negative sizes are passed on as given, not corrected; a matrix without a value gives a
// null data address; type 3 comes through unchanged.
const ArgumentRow kArguments[] = {
    {"row_vector", matrix(1, 4, -1, true, {1, 2, 3, 4}), 1, 4, -1, true},
    {"no_value", matrix(1, 4, -1, false, {}), 1, 4, -1, false},
    {"not_numeric", matrix(1, 2, 3, true, {1, 2}), 1, 2, 3, true},
    {"empty", matrix(0, 0, -1, true, {}), 0, 0, -1, true},
    {"negative_sizes", matrix(-1, -2, -1, true, {}), -1, -2, -1, true},
};

class RefhostArgumentDelivery : public FakeModuleTest, public ::testing::WithParamInterface<ArgumentRow> {};

TEST_P(RefhostArgumentDelivery, GetArgumentFillsAllFourVariables) {
  const ArgumentRow &row = GetParam();
  open();
  run({{fake::kGetArgument, 0}}, row.argument);
  const std::vector<fake::Observation> o = seen();
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].i[0], row.rows);
  EXPECT_EQ(o[0].i[1], row.cols);
  EXPECT_EQ(o[0].i[2], row.type);
  // A data address is delivered exactly when the argument has a value.
  EXPECT_EQ(o[0].i[3] != 0, row.data);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

// Each instance is named after its row, so every row name must be a valid gtest name: letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RefhostArgumentDelivery, ::testing::ValuesIn(kArguments),
                         [](const auto &info) { return std::string(info.param.name); });

// One script against each fault flag: check, create, alloc, then a failing
// status so that the scratch block left behind is no fault.
struct FaultRow {
  const char *name;
  refhost::Faults faults;
  int32_t check;        // what host_check_argument returns
  bool result_created;  // host_create_result gave storage
  bool scratch_given;   // host_alloc stored a block
};
void PrintTo(const FaultRow &row, std::ostream *out) { *out << row.name; }

// Sets the three flags this table varies; every other fault flag keeps its default.
refhost::Faults faults(bool refuse, bool fail_create, bool fail_alloc) {
  refhost::Faults f;
  f.refuse_argument = refuse;
  f.fail_create_result = fail_create;
  f.fail_alloc = fail_alloc;
  return f;
}

// Each row turns on one flag and expects only its own service's observation to change: check gives
// 1, create gives null, or alloc gives null.
const FaultRow kFaults[] = {
    {"none", faults(false, false, false), 0, true, true},
    {"refuse_argument", faults(true, false, false), 1, true, true},
    {"fail_create_result", faults(false, true, false), 0, false, true},
    {"fail_alloc", faults(false, false, true), 0, true, false},
};

class RefhostFaultFlag : public FakeModuleTest, public ::testing::WithParamInterface<FaultRow> {};

// The script's status is 1 in every row, so the scratch block it leaves allocated counts as
// unreleased rather than as a fault.
TEST_P(RefhostFaultFlag, MakesItsServiceFailAndNothingElse) {
  const FaultRow &row = GetParam();
  open();
  host_.faults = row.faults;
  Matrix result;
  EXPECT_EQ(run({{fake::kCheckArgument},
                 {fake::kCreateResult, 1, 2, 2},
                 {fake::kAlloc, 0, 64},
                 {fake::kReturn, 1}},
                column({1, 2}), &result),
            1);
  const std::vector<fake::Observation> o = seen();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].i[0], row.check);
  EXPECT_EQ(o[1].i[0] != 0, row.result_created);
  EXPECT_EQ(o[2].i[0] != 0, row.scratch_given);  // the host wrote null over the fake's -1
  // create_result was asked for 2 x 2, so created storage brings back 4 values and refused storage
  // none.
  EXPECT_EQ(result.values.size(), row.result_created ? 4u : 0u);
  EXPECT_EQ(host_.scratch_sizes, std::vector<int32_t>{64});  // recorded even when refused
  // After the call no scratch is live; a block the module did not free is counted as unreleased
  // instead.
  EXPECT_EQ(host_.unreleased_scratch, row.scratch_given ? 1 : 0);
  EXPECT_EQ(host_.live_scratch, 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostFaultFlag, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// The faults of a host that loses data between services: the argument after
// its first fetch of each call, and the result's values.
TEST_F(RefhostServices, LostDataFlagsNullTheLaterFetchesAndTheResultData) {
  open();
  // The same script runs under both flags: one fetch, create and result data, then two more
  // fetches of the argument.
  const std::vector<fake::Step> script = {{fake::kGetArgument, 0},
                                          {fake::kCreateResult, 1, 2, 2},
                                          {fake::kResultData, 1},
                                          {fake::kGetArgument, 1},
                                          {fake::kGetArgument, 2},
                                          {fake::kReturn, 1}};
  // With null_refetch, every fetch after a call's first still delivers the shape but a null data
  // address.
  host_.faults.null_refetch = true;
  // Two calls in a row show the flag is applied per call: each call's first fetch has data again.
  for (int call = 0; call < 2; ++call) {  // each call's first fetch has data again
    run(script, column({1, 2}));
    const std::vector<fake::Observation> o = seen();
    ASSERT_EQ(o.size(), 6u);
    EXPECT_NE(o[0].i[3], 0) << "call " << call;
    EXPECT_NE(o[2].i[0], 0);
    EXPECT_EQ(o[3].i[3], 0);
    EXPECT_EQ(o[4].i[3], 0);
    EXPECT_EQ(o[3].i[0], 2) << "the shape still comes";
  }
  // Clears null_refetch before the second flag so the two effects are seen separately.
  host_.faults = {};
  // With null_result_data, create_result still gives storage but result_data hands out null; the
  // argument fetches keep their data.
  host_.faults.null_result_data = true;
  run(script, column({1, 2}));
  const std::vector<fake::Observation> o = seen();
  ASSERT_EQ(o.size(), 6u);
  EXPECT_NE(o[1].i[0], 0);  // created
  EXPECT_EQ(o[2].i[0], 0);  // but its values are not handed out
  EXPECT_NE(o[3].i[3], 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

// Requests a careful host refuses with a null, whatever the fault flags say;
// those that only a faulty module makes are also faults.
struct RefusalRow {
  const char *name;
  Step step;
  const char *fault;  // "" when the refusal is no fault of the module
};
void PrintTo(const RefusalRow &row, std::ostream *out) { *out << row.name; }

// Only unknown results are module faults. INT32_MAX x INT32_MAX values at 8 bytes each come to
// about 3.7e19 bytes, beyond 2^64. (2^20+1) x 2 values take 2^24+16 bytes, and (1<<24)+8 scratch
// bytes also pass the limit set in the test.
const RefusalRow kRefusals[] = {
    {"result_number_2", {fake::kCreateResult, 2, 2, 2}, "unknown result: host_create_result"},
    {"negative_rows", {fake::kCreateResult, 1, -2, 2}, ""},
    {"negative_cols", {fake::kCreateResult, 1, 2, -1}, ""},
    {"product_beyond_64_bits_of_bytes", {fake::kCreateResult, 1, INT32_MAX, INT32_MAX}, ""},
    {"result_beyond_the_block_limit", {fake::kCreateResult, 1, (1 << 20) + 1, 2}, ""},
    {"result_data_before_create", {fake::kResultData, 1}, "unknown result: host_result_data"},
    {"zero_bytes", {fake::kAlloc, 0, 0}, ""},
    {"negative_bytes", {fake::kAlloc, 0, -16}, ""},
    {"scratch_beyond_the_block_limit", {fake::kAlloc, 0, (1 << 24) + 8}, ""},
};

class RefhostRefusal : public FakeModuleTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(RefhostRefusal, GivesNull) {
  const RefusalRow &row = GetParam();
  open();
  // 2^24 bytes, the block limit the two beyond_the_block_limit rows are sized to exceed.
  host_.max_block_bytes = int64_t{1} << 24;
  EXPECT_EQ(run({row.step, {fake::kReturn, 1}}, column({1, 2})), 1);
  const std::vector<fake::Observation> o = seen();
  ASSERT_EQ(o.size(), 2u);
  // The refused step's own observation is the null it got back.
  EXPECT_EQ(o[0].i[0], 0);
  if (row.fault[0] == '\0') {
    EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
  } else {
    EXPECT_TRUE(has_fault(host_, row.fault)) << all_faults(host_);
  }
  // No refused request may leave a block behind, live or unreleased.
  EXPECT_EQ(host_.live_scratch, 0);
  EXPECT_EQ(host_.unreleased_scratch, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// Stub mistakes: a service the host does not offer, or a routine reached with
// numbers that are not its own.
struct StubRow {
  const char *name;
  // slot_group and slot_service choose the routine the stub reaches; group and service are the
  // numbers it passes to that routine.
  int64_t slot_group, slot_service, group, service;
  const char *fault;
};
void PrintTo(const StubRow &row, std::ostream *out) { *out << row.name; }

// The first three reach numbers the host offers no routine for; the last two reach the routine of
// 30/70 while passing other numbers.
const StubRow kStubMistakes[] = {
    {"unused_group", 5, 3, 5, 3, "unexpected service: 5/3"},
    {"unused_service_of_group_138", 138, 20, 138, 20, "unexpected service: 138/20"},
    {"unused_service_of_group_30", 30, 0, 30, 0, "unexpected service: 30/0"},
    {"wrong_service_number", 30, 70, 30, 71, "wrong service number: the routine of 30/70 was called as 30/71"},
    {"wrong_group_number", 30, 70, 138, 70, "wrong service number: the routine of 30/70 was called as 138/70"},
};

class RefhostStubMistake : public FakeModuleTest, public ::testing::WithParamInterface<StubRow> {};

TEST_P(RefhostStubMistake, IsAFaultAndIsStillRecorded) {
  const StubRow &row = GetParam();
  open();
  run({{fake::kRaw, row.slot_group, row.slot_service, row.group, row.service}}, column({1, 2}));
  EXPECT_TRUE(has_fault(host_, row.fault)) << all_faults(host_);
  // A mistaken call is still recorded, under the numbers the stub passed, while the use mark goes
  // to the group of the slot it reached.
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0].group, row.group);
  EXPECT_EQ(host_.calls[0].service, row.service);
  EXPECT_EQ(host_.use_marks[row.slot_group], 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostStubMistake, ::testing::ValuesIn(kStubMistakes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RefhostServices, TheHostRecordCarriesTheErrorValueOfEachCall) {
  open();
  // The host record is read afresh on each call, so each value set here must reach the module
  // exactly. Zero and infinity are included, and bits are compared so that a changed sign or
  // pattern would fail.
  for (double value : {-7.25, 0.0, HUGE_VAL}) {
    host_.error_value = value;
    run({{fake::kErrorValue}}, column({1, 2}));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(bits_of(seen()[0].d), bits_of(value));
  }
}

struct CallErrorRow {
  const char *name;
  const char *function;
  Matrix argument;
  const char *error;
};
void PrintTo(const CallErrorRow &row, std::ostream *out) { *out << row.name; }

// Name lookup is exact, so "script" misses the registered "SCRIPT". The last row passes 5 values
// where 2 x 3 = 6 are needed.
const CallErrorRow kCallErrors[] = {
    {"unknown_name", "FFTX", matrix(1, 2, -1, true, {1, 2}),
     "the module registers no function named \"FFTX\""},
    {"name_is_case_sensitive", "script", matrix(1, 2, -1, true, {1, 2}),
     "the module registers no function named \"script\""},
    {"too_few_values", "SCRIPT", matrix(2, 3, -1, true, {1, 2, 3, 4, 5}),
     "the argument holds 5 values, fewer than its 2 x 3"},
};

class RefhostCallError : public FakeModuleTest, public ::testing::WithParamInterface<CallErrorRow> {};

// Errors found before any entry runs: host_call returns 1 with a sentence, while the status and
// the call record stay untouched.
TEST_P(RefhostCallError, FailsWithASentenceAndCallsNothing) {
  const CallErrorRow &row = GetParam();
  open();
  // Clears the fake's script so that an entry reached by mistake would do nothing of its own.
  fake_.script(nullptr, 0);
  std::string error;
  Matrix result;
  int32_t status = 12345;
  EXPECT_EQ(refhost::host_call(host_, row.function, row.argument, &result, &status, &error), 1);
  EXPECT_EQ(status, 12345);  // no status: the host's failure is not the module's
  EXPECT_EQ(error, row.error);
  EXPECT_EQ(*fake_.last_reference(), 0);  // no entry ran
  EXPECT_TRUE(host_.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostCallError, ::testing::ValuesIn(kCallErrors),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace refhost_test

// How the core reaches a service's body: the sound call (this host's table of
// the routine's own group) goes straight there, and every other table is
// named as a fault before the body runs as the stub asked. Also the two
// lookups a call makes before any service: the function by name, and the use
// marks cleared for the next call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostcore/host_core.h"
#include "refhost/refhost.h"
#include "tests/hostcore/core_script.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_module.h"

namespace hostcore_test {
namespace {

// Counts what the core asks of it.
struct TallyStorage final : hostcore::Storage {
  hostcore::Argument argument(int) noexcept override { return {2, 1, -1, values}; }
  int32_t check_argument() noexcept override {
    ++checks;
    return 0;
  }
  double *create_result(int32_t, int32_t) noexcept override { return values; }
  double *result_data() noexcept override { return values; }
  void *allocate_scratch(int64_t) noexcept override { return nullptr; }
  bool release_scratch(void *, std::string *) noexcept override { return false; }
  void served(const hostcore::ServiceCall &call) noexcept override { books.push_back(call); }
  void message(const hostcore::Message &) noexcept override { ++messages; }

  double values[2] = {1.0, 2.0};
  int checks = 0, messages = 0;
  std::vector<hostcore::ServiceCall> books;
};

class ServiceDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_controls_open(FAKE_MODULE_PATH, &fake_), "");
    core_.storage = &storage_;
    std::string error;
    ASSERT_EQ(hostcore::core_open(core_, FAKE_MODULE_PATH, &error), 0) << error;
  }
  void TearDown() override {
    hostcore::core_close(core_);
    fake_controls_close(&fake_);
  }

  // Runs one step as "SCRIPT"; returns what it observed.
  fake::Observation run(const fake::Step &step) {
    const fake::Step steps[] = {step, {fake::kReturn, 0}};
    const std::vector<fake::Observation> seen = run_core_script(core_, fake_, steps, 2);
    EXPECT_GE(seen.size(), 1u);
    return seen.empty() ? fake::Observation{} : seen[0];
  }

  TallyStorage storage_;
  hostcore::Core core_;
  FakeControls fake_;
};

constexpr int64_t kStrayTable = -1;

struct TableRow {
  const char *name;
  int64_t group, service;  // the routine's slot, and the numbers it is handed
  int64_t table;           // whose table it is handed (kStrayTable: no host's)
  int64_t w1;
  const char *fault;       // null: a sound call, no fault
  int64_t returned;        // what the body answers
  int TallyStorage::*asked;  // the storage's counter of the service
  int times;                 // how often the body asked the storage
};
void PrintTo(const TableRow &row, std::ostream *out) { *out << row.name; }

const TableRow kTables[] = {
    {"check_with_its_own_table", KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, KELI_GROUP_MATRIX, 1,
     nullptr, 0, &TallyStorage::checks, 1},
    {"check_with_the_system_table", KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, KELI_GROUP_SYSTEM, 1,
     "wrong service table: 138/45 was handed the table of another group", 0, &TallyStorage::checks, 1},
    {"check_with_the_table_of_an_unused_group", KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, 5, 1,
     "wrong service table: 138/45 was handed the table of another group", 0, &TallyStorage::checks, 1},
    {"check_with_a_table_no_host_made", KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, kStrayTable, 1,
     "wrong service table: 138/45 was handed a table that is not this host's", 0,
     &TallyStorage::checks, 1},
    // The body still judges its words: an unknown reference is refused.
    {"check_with_another_table_and_a_wrong_reference", KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT,
     KELI_GROUP_SYSTEM, 2, "wrong service table: 138/45 was handed the table of another group", 1,
     &TallyStorage::checks, 0},
    {"note_with_its_own_table", KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE, KELI_GROUP_SYSTEM, 178, nullptr, 0,
     &TallyStorage::messages, 1},
    {"note_with_the_matrix_table", KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE, KELI_GROUP_MATRIX, 178,
     "wrong service table: 30/70 was handed the table of another group", 0, &TallyStorage::messages, 1},
    {"note_with_a_table_no_host_made", KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE, kStrayTable, 178,
     "wrong service table: 30/70 was handed a table that is not this host's", 0,
     &TallyStorage::messages, 1},
};

class ServiceTable : public ServiceDispatch, public ::testing::WithParamInterface<TableRow> {};

TEST_P(ServiceTable, IsNamedAndTheBodyStillRuns) {
  const TableRow &row = GetParam();
  const fake::Observation seen = run({fake::kForeignTable, row.group, row.service, row.table, row.w1});
  EXPECT_EQ(seen.i[0], row.returned);
  EXPECT_EQ(storage_.*row.asked, row.times);
  if (row.fault == nullptr) {
    EXPECT_TRUE(core_.faults_seen.empty()) << core_.faults_seen[0];
  } else {
    ASSERT_FALSE(core_.faults_seen.empty());
    EXPECT_EQ(core_.faults_seen[0], row.fault);
  }
  // Written into the books as the stub made it, whatever table it passed.
  ASSERT_EQ(storage_.books.size(), 1u);
  EXPECT_EQ(storage_.books[0].group, row.group);
  EXPECT_EQ(storage_.books[0].service, row.service);
  EXPECT_EQ(storage_.books[0].args[0], row.w1);
  EXPECT_EQ(storage_.books[0].result, row.returned);
}

INSTANTIATE_TEST_SUITE_P(Rows, ServiceTable, ::testing::ValuesIn(kTables),
                         [](const auto &info) { return std::string(info.param.name); });

// Names are matched whole and as written.
struct NameRow {
  const char *name;
  std::string_view asked;
  int number;
};
void PrintTo(const NameRow &row, std::ostream *out) { *out << row.name; }

const NameRow kNames[] = {
    {"first", "SCRIPT", 1},
    {"second", "PAIR", 2},
    {"a_prefix", "SCRIP", 0},
    {"one_character_more", "SCRIPTS", 0},
    {"last_character_differs", "PAIX", 0},
    {"first_character_differs", "XAIR", 0},
    {"other_case", "Pair", 0},
    {"empty", "", 0},
    {"with_a_nul_after_it", std::string_view("PAIR\0", 5), 0},
};

class FunctionName : public ServiceDispatch, public ::testing::WithParamInterface<NameRow> {};

TEST_P(FunctionName, FindsItsNumber) {
  EXPECT_EQ(hostcore::core_function(core_, GetParam().asked), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Rows, FunctionName, ::testing::ValuesIn(kNames),
                         [](const auto &info) { return std::string(info.param.name); });

// Every mark, the first and the last included, goes back to 0, and the
// field after the marks (the state pointer) is left as it was.
TEST(UseMarks, ClearingSetsEveryMarkBackAndStopsAtTheLast) {
  hostcore::Core core;
  std::memset(core.use_marks, 1, sizeof core.use_marks);
  hostcore::clear_use_marks(core);
  for (std::size_t g = 0; g < sizeof core.use_marks; ++g)
    EXPECT_EQ(core.use_marks[g], 0) << "group " << g;
  EXPECT_EQ(core.state, nullptr);
}

TEST(UseMarks, TheReferenceHostsBooksClearEveryMark) {
  refhost::Host host;
  std::memset(host.use_marks, 1, sizeof host.use_marks);
  refhost::host_reset_books(host);
  for (std::size_t g = 0; g < sizeof host.use_marks; ++g)
    EXPECT_EQ(host.use_marks[g], 0) << "group " << g;
}

}  // namespace
}  // namespace hostcore_test

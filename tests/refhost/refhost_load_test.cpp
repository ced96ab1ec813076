// Loading: what the host reads from a module's records, and how it refuses a
// library that is not a module or a module whose records are malformed.
#include "tests/refhost/fake_fixture.h"
#include "tests/support/address_sanitizer.h"

#if defined(KELITEST_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
// Defined only in the AddressSanitizer build; it gates the leak check in the close-and-reopen test
// below.
#define REFHOST_TEST_LSAN 1
#endif

namespace refhost_test {
namespace {

using refhost::Host;

// One way that host_open must be refused. The fake's config breaks one record, or null_allocator
// makes the host allocator hand back null. Only the expected text is looked for in the error, so
// it may be just part of the sentence.
struct LoadFailureRow {
  const char *name;
  const char *path;
  fake::Config config;
  bool null_allocator;
  const char *expected;  // the error must contain this
};
// Lets gtest name a failing row by its name rather than print the struct's bytes.
void PrintTo(const LoadFailureRow &row, std::ostream *out) { *out << row.name; }

// Builds a default Config and applies one change to it. A lambda without captures converts to this
// function pointer, so each row below stays a constant initializer.
fake::Config with(void (*change)(fake::Config &)) {
  fake::Config config;
  change(config);
  return config;
}

// The rows follow the order in which loading checks things: the file, mcn_main, the image block
// and its key and magic word, the module table, the control block, module_query, and then the
// registration of functions. For the fake's rows only the tail of the sentence is given, since the
// message starts with the path.
const LoadFailureRow kLoadFailures[] = {
    {"missing_file", "/nonexistent/libnothing.so", {}, false, "/nonexistent/libnothing.so: cannot open"},
    {"no_mcn_main", NOT_A_MODULE_PATH, {}, false, NOT_A_MODULE_PATH " is not a kelifft module: no mcn_main"},
    {"null_image", FAKE_MODULE_PATH, with([](fake::Config &c) { c.null_image = true; }), false,
     "is not a kelifft module: mcn_main returned no image-information block"},
    {"wrong_key", FAKE_MODULE_PATH, with([](fake::Config &c) { c.bad_key = true; }), false,
     "is not a kelifft module: its image-information block does not begin with the key text"},
    {"wrong_magic", FAKE_MODULE_PATH, with([](fake::Config &c) { c.magic = 0xB0BDEBEEu; }), false,
     "is not a kelifft module: the magic word is 0xB0BDEBEE, not 0xB0BDEBED"},
    {"no_module_table", FAKE_MODULE_PATH, with([](fake::Config &c) { c.null_module_table = true; }),
     false, "is not a kelifft module: it has no module table"},
    {"no_control_block", FAKE_MODULE_PATH, with([](fake::Config &c) { c.null_control_block = true; }),
     false, "is not a kelifft module: its module table holds no control block"},
    {"no_query", FAKE_MODULE_PATH, with([](fake::Config &c) { c.null_query = true; }), false,
     "is not a kelifft module: its control block has no module_query"},
    {"allocator_gives_null", FAKE_MODULE_PATH, {}, true,
     "could not register its functions: it returned no definition table"},
    {"table_not_from_allocator", FAKE_MODULE_PATH,
     with([](fake::Config &c) { c.static_definitions = true; }), false,
     "could not register its functions: its definition table did not come from the host allocator"},
    {"entry_table_too_short", FAKE_MODULE_PATH,
     with([](fake::Config &c) { c.short_entry_table = 2 * KELI_WORD; }), false,
     "could not register its functions: its entry table has"},
    {"implausible_count", FAKE_MODULE_PATH, with([](fake::Config &c) { c.function_count = 100000; }),
     false, "could not register its functions: it claims 100000 functions"},
};

class RefhostLoadFailure : public FakeModuleTest, public ::testing::WithParamInterface<LoadFailureRow> {};

// A refused open must leave no library, state, entry table or functions behind. A later host_call
// must then be refused outright, not sent into a half-loaded module.
TEST_P(RefhostLoadFailure, IsRefusedWithASentenceAndLeavesNothingOpen) {
  const LoadFailureRow &row = GetParam();
  // The fixture holds its own handle on the fake, so the config takes effect before host_open
  // loads it.
  fake_.configure(&row.config);
  host_.faults.null_allocator = row.null_allocator;
  std::string error;
  EXPECT_NE(refhost::host_open(host_, row.path, &error), 0);
  EXPECT_NE(error.find(row.expected), std::string::npos) << error;
  EXPECT_EQ(host_.library, nullptr);
  EXPECT_EQ(host_.state, nullptr);
  EXPECT_EQ(host_.entries, nullptr);
  EXPECT_TRUE(host_.info.functions.empty());

  // The registration failure is also what the module told its host.
  if (row.null_allocator) {
    // A null definition table is also reported by the module itself: it sends exactly one fatal
    // message carrying the no-table codes, after one allocator call.
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].service, KELI_SERVICE_FATAL);
    EXPECT_EQ(host_.messages[0].code_a, KELI_MSG_NO_TABLE_A);
    EXPECT_EQ(host_.messages[0].code_b, KELI_MSG_NO_TABLE_B);
    EXPECT_EQ(host_.allocator_calls, 1);
  } else {
    EXPECT_TRUE(host_.messages.empty());
  }

  refhost::Matrix result;
  int32_t status = -1;
  // host_call returns 1 when it refuses; status is left for the module to set.
  EXPECT_EQ(refhost::host_call(host_, "SCRIPT", column({1, 2}), &result, &status, &error), 1);
  EXPECT_EQ(error, "no module is loaded");
}

INSTANTIATE_TEST_SUITE_P(Rows, RefhostLoadFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const auto &info) { return std::string(info.param.name); });

using RefhostLoading = FakeModuleTest;

TEST_F(RefhostLoading, ReadsModuleInfoAndTablesFromTheRecords) {
  open();
  const refhost::ModuleInfo &info = host_.info;
  EXPECT_EQ(info.short_release, "FAKE1.");
  EXPECT_EQ(info.full_release, "FAKE1.02-refhost");
  EXPECT_EQ(info.build_date, "Mar 07 2031");
  EXPECT_EQ(info.notice, "fake module for the reference host's tests");
  EXPECT_EQ(info.module_name, "fakemod ");
  EXPECT_EQ(info.version_text, "001");
  ASSERT_EQ(info.functions.size(), 2u);
  EXPECT_EQ(info.functions[0].name, "SCRIPT");
  EXPECT_EQ(info.functions[0].arguments, 1);
  EXPECT_EQ(info.functions[0].results, 1);
  EXPECT_EQ(info.functions[1].name, "PAIR");  // the record 40 bytes further on
  EXPECT_EQ(info.functions[1].arguments, 2);
  EXPECT_EQ(info.functions[1].results, 3);

  // Two tables from the host allocator, with the one flags value.
  ASSERT_EQ(host_.allocations.size(), 2u);
  // Exactly two allocator calls on a good load. The definition table is KELI_DEFTAB_SIZE bytes and
  // the entry table is three words: word 0 and one word for each of the two functions.
  EXPECT_EQ(host_.allocator_calls, 2);
  EXPECT_EQ(host_.allocations[0].byte_count, KELI_DEFTAB_SIZE);
  EXPECT_EQ(host_.allocations[1].byte_count, 3 * KELI_WORD);
  for (const refhost::Allocation &a : host_.allocations) EXPECT_EQ(a.flags, KELI_ALLOC_FLAGS);
  EXPECT_EQ(host_.definitions, host_.allocations[0].block);
  EXPECT_EQ(host_.entries, host_.allocations[1].block);
  // Word 0 of the entry table is as the allocator delivered it.
  for (int i = 0; i < KELI_WORD; ++i) EXPECT_EQ(host_.entries[i], refhost::kAllocatorFill);
  // The image block starts with the 22 bytes of the key text, the same check whose failure is the
  // wrong_key row.
  EXPECT_EQ(std::memcmp(host_.image, KELI_KEY_TEXT, 22), 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);

  // Function number 2 is entry word 2.
  std::string error;
  refhost::Matrix result;
  int32_t status = -1;
  ASSERT_EQ(refhost::host_call(host_, "PAIR", column({1, 2}), &result, &status, &error), 0);
  EXPECT_EQ(status, fake::kPairStatus);
}

// With full_width_texts every text fills its field with no terminator, so each read must stop at
// the field's size. A null notice reads as the empty string instead of failing.
TEST_F(RefhostLoading, TextsWithoutTerminatorStopAtTheirFieldsAndANullNoticeIsEmpty) {
  fake::Config config;
  config.full_width_texts = true;
  config.null_notice = true;
  open(config);
  const refhost::ModuleInfo &info = host_.info;
  EXPECT_EQ(info.short_release, std::string(KELI_IIB_SHORT_RELEASE_SIZE, 'X'));
  EXPECT_EQ(info.full_release, std::string(KELI_IIB_FULL_RELEASE_SIZE, 'X'));
  EXPECT_EQ(info.build_date, std::string(KELI_IIB_BUILD_DATE_SIZE, 'X'));
  // The version text is read from a 4-byte field.
  EXPECT_EQ(info.version_text, std::string(4, 'X'));
  EXPECT_EQ(info.notice, "");
  ASSERT_EQ(info.functions.size(), 2u);
  EXPECT_EQ(info.functions[0].name, std::string(KELI_DEF_NAME_SIZE, 'X'));
  EXPECT_EQ(info.functions[1].name, "PAIR");
}

TEST_F(RefhostLoading, WrongAllocatorFlagsAreAFault) {
  fake::Config config;
  // One more than the expected 8198. The test checks the count of two faults, but it checks the
  // wording of the first fault only.
  config.alloc_flags = 8199;
  open(config);
  ASSERT_EQ(host_.faults_seen.size(), 2u) << all_faults(host_);
  EXPECT_EQ(host_.faults_seen[0], "allocator flags: 8199 instead of 8198");
}

TEST_F(RefhostLoading, CloseReleasesEverythingAndTheHostCanOpenAgain) {
  open();
  // Leave work behind for host_close: a call that keeps its scratch block.
  EXPECT_EQ(run({{fake::kAlloc, 0, 64}, {fake::kReturn, 101}}, column({1, 2})), 101);
  // A call that returns the failure status 101 while still holding its block is counted as
  // unreleased, with no fault. The host frees the block itself, so none stays live.
  EXPECT_EQ(host_.unreleased_scratch, 1);
  EXPECT_EQ(host_.live_scratch, 0);
  refhost::host_close(host_);
  // host_close on a host that is already closed must do nothing; TearDown closes it once more as
  // well.
  refhost::host_close(host_);  // a second close is harmless
  EXPECT_EQ(host_.library, nullptr);
  EXPECT_EQ(host_.state, nullptr);
  EXPECT_EQ(host_.query, nullptr);
  EXPECT_FALSE(host_.calls.empty());  // the books outlive the module
#ifdef REFHOST_TEST_LSAN
  // Tables, scratch and graves are gone. The books still hold the table
  // addresses, which would keep a leaked table reachable: drop them first.
  std::vector<refhost::Allocation>().swap(host_.allocations);
  // The recoverable check reports leaks without ending the process, so the reopen below still
  // runs.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif

  open();
  // Two allocator calls again, not four: host_open starts fresh books rather than adding to those
  // of the closed module.
  EXPECT_EQ(host_.allocator_calls, 2);  // fresh books
  EXPECT_EQ(host_.unreleased_scratch, 0);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(run({{fake::kCheckArgument}}, column({1, 2})), 0);
  EXPECT_EQ(host_.calls.size(), 1u);
}

// The module keeps one host context; each Host takes it back before calling.
TEST_F(RefhostLoading, TwoHostsOnOneModuleEachGetTheirOwnCalls) {
  open();
  // A second Host on the same library. The fake keeps one host context, so each host_call must
  // install its own Host before calling the module.
  Host other;
  std::string error;
  ASSERT_EQ(refhost::host_open(other, FAKE_MODULE_PATH, &error), 0) << error;
  const std::vector<Step> check = {{fake::kCheckArgument}};

  EXPECT_EQ(run(check, column({1, 2})), 0);
  EXPECT_EQ(host_.calls.size(), 1u);
  EXPECT_TRUE(other.calls.empty());

  fake_.script(check.data(), 1);
  refhost::Matrix result;
  // Only `other` refuses the argument. The result of 1 in its books, with host_'s count unchanged,
  // shows that `other` served the call.
  other.faults.refuse_argument = true;
  int32_t status = -1;
  EXPECT_EQ(refhost::host_call(other, "SCRIPT", column({1, 2}), &result, &status, &error), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(other.calls.size(), 1u);
  EXPECT_EQ(other.calls[0].result, 1);  // served by `other`, which refuses
  EXPECT_EQ(host_.calls.size(), 1u);

  // Once `other` is closed, host_ takes the context back. Its second call records result 0, so the
  // refusing host is no longer in use.
  refhost::host_close(other);
  EXPECT_EQ(run(check, column({1, 2})), 0);
  EXPECT_EQ(host_.calls.size(), 2u);
  EXPECT_EQ(host_.calls[1].result, 0);
  EXPECT_TRUE(host_.faults_seen.empty()) << all_faults(host_);
}

}  // namespace
}  // namespace refhost_test

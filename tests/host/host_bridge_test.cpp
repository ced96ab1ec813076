// The bridge stubs against a host of the test's own: a host context laid out
// by the interface's numbers (not the header's), a service table for every
// group whose slot s holds a routine that knows it is slot s, and routines
// that record what reached them, the use marks included, while they run.
#include "host/host_bridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_context.h"

namespace {

// The interface's numbers, typed here so that the stubs are checked against
// them rather than against the header they are built from.
constexpr int kGroups = 139;         // the directory and the use marks cover 0 ... 138
constexpr int kServices = 71;        // the largest service number is 70
constexpr int kContextWords = 11;    // word 10, the allocator, is the last
constexpr int kDirectoryWord = 0;
constexpr int kMarksWord = 1;
constexpr int32_t kSystem = 30;
constexpr int32_t kMatrix = 138;

// What one routine saw.
struct Seen {
  int calls = 0;
  int slot = -1;                 // the table slot whose routine ran
  int32_t group = -1, service = -1;
  void *const *table = nullptr;  // the table handed over
  intptr_t w[5] = {};
  unsigned char marks[kGroups] = {};  // the use marks while the routine ran
};

// The host. Globals, so that plain routines can reach them.
intptr_t g_context[kContextWords];
void *g_directory[kGroups];
void *g_tables[kGroups][kServices];
unsigned char g_marks[kGroups];
intptr_t g_result;  // what every routine returns
Seen g_seen;

template <int Slot>
intptr_t routine(int32_t group, int32_t service, void *const *table, intptr_t w1, intptr_t w2,
                 intptr_t w3, intptr_t w4, intptr_t w5) {
  ++g_seen.calls;
  g_seen.slot = Slot;
  g_seen.group = group;
  g_seen.service = service;
  g_seen.table = table;
  const intptr_t w[5] = {w1, w2, w3, w4, w5};
  std::memcpy(g_seen.w, w, sizeof w);
  std::memcpy(g_seen.marks, g_marks, sizeof g_marks);
  return g_result;
}

template <int... Slot>
void fill_table(void **table, std::integer_sequence<int, Slot...>) {
  ((table[Slot] = reinterpret_cast<void *>(&routine<Slot>)), ...);
}

intptr_t word(const void *p) { return reinterpret_cast<intptr_t>(p); }

// The caller's variables that the stubs hand over by address.
int32_t g_rows, g_cols, g_type;
double *g_data;
double *g_block;
double g_values[4];

// One stub called with distinctive arguments, negative ints among them (they
// must arrive sign-extended to a word).
struct StubCall {
  const char *name;
  int32_t group, service;  // where the stub must arrive
  intptr_t (*call)();      // calls the stub; its result as a word, 0 where it has none
  intptr_t words[5];       // w1 ... w5 as the routine must receive them
  char result;             // 'i' an int, 'p' an address, '\0' none
};

std::ostream &operator<<(std::ostream &out, const StubCall &s) { return out << s.name; }

const StubCall kStubCalls[] = {
    {"host_get_argument", kMatrix, 15,
     [] {
       host_get_argument(-3, &g_rows, &g_cols, &g_type, &g_data);
       return intptr_t{0};
     },
     {-3, word(&g_rows), word(&g_cols), word(&g_type), word(&g_data)}, '\0'},
    {"host_check_argument", kMatrix, 45,
     [] { return intptr_t{host_check_argument(-7)}; }, {-7, 0, 0, 0, 0}, 'i'},
    {"host_create_result", kMatrix, 5,
     [] { return word(host_create_result(1, 4, -2)); }, {1, 4, -2, 0, 0}, 'p'},
    {"host_result_data", kMatrix, 7,
     [] { return word(host_result_data(1)); }, {1, 0, 0, 0, 0}, 'p'},
    {"host_alloc", kMatrix, 10,
     [] {
       host_alloc(&g_block, -64);
       return intptr_t{0};
     },
     {word(&g_block), -64, 0, 0, 0}, '\0'},
    {"host_free", kMatrix, 12,
     [] {
       host_free(&g_block);
       return intptr_t{0};
     },
     {word(&g_block), 0, 0, 0, 0}, '\0'},
    {"host_note", kSystem, 70,
     [] {
       host_note(178, -188);
       return intptr_t{0};
     },
     {178, -188, 0, 0, 0}, '\0'},
    {"host_fatal", kSystem, 4,
     [] {
       host_fatal(-1016, 0);
       return intptr_t{0};
     },
     {-1016, 0, 0, 0, 0}, '\0'},
};

// An int result whose upper half, on x86-64, is noise the stub must cut off.
constexpr int32_t kIntResult = -9;
intptr_t int_result_word() {
  if constexpr (sizeof(intptr_t) == 8)
    return static_cast<intptr_t>((uint64_t{0x5A5A5A5A} << 32) | uint32_t(kIntResult));
  return kIntResult;
}

class BridgeStub : public ::testing::TestWithParam<StubCall> {
 protected:
  void SetUp() override {
    g_seen = Seen{};
    std::memset(g_marks, 0, sizeof g_marks);
    for (int g = 0; g < kGroups; ++g) {
      fill_table(g_tables[g], std::make_integer_sequence<int, kServices>{});
      g_directory[g] = g_tables[g];
    }
    std::memset(g_context, 0, sizeof g_context);
    g_context[kDirectoryWord] = word(g_directory);
    g_context[kMarksWord] = word(g_marks);
    set_host_context(g_context);
    g_result = GetParam().result == 'i' ? int_result_word() : word(g_values + 1);
  }
  void TearDown() override { set_host_context(nullptr); }
};

// The mark says the group was used even when the service then fails or never
// comes back (host_fatal), so it must be set before the routine runs.
TEST_P(BridgeStub, MarksItsGroupBeforeTheRoutineRuns) {
  const StubCall &s = GetParam();
  s.call();
  ASSERT_EQ(g_seen.calls, 1) << s.name;
  for (int g = 0; g < kGroups; ++g)
    EXPECT_EQ(g_seen.marks[g], g == s.group ? 1 : 0) << s.name << ": mark of group " << g;
}

// Marks are set, never cleared, and no other group's byte is touched.
TEST_P(BridgeStub, MarkStaysAndOtherMarksAreLeftAlone) {
  const StubCall &s = GetParam();
  for (int g = 0; g < kGroups; ++g) g_marks[g] = static_cast<unsigned char>(g == s.group ? 0 : 7);
  s.call();
  s.call();
  ASSERT_EQ(g_seen.calls, 2) << s.name;
  for (int g = 0; g < kGroups; ++g)
    EXPECT_EQ(g_marks[g], g == s.group ? 1 : 7) << s.name << ": mark of group " << g;
}

TEST_P(BridgeStub, ReachesItsServiceWithItsWordsInOrder) {
  const StubCall &s = GetParam();
  s.call();
  ASSERT_EQ(g_seen.calls, 1) << s.name;
  EXPECT_EQ(g_seen.slot, s.service) << s.name << ": slot of the table";
  EXPECT_EQ(g_seen.table, g_tables[s.group]) << s.name << ": table of group " << s.group;
  EXPECT_EQ(g_seen.group, s.group) << s.name;
  EXPECT_EQ(g_seen.service, s.service) << s.name;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_seen.w[i], s.words[i]) << s.name << ": w" << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Stubs, BridgeStub, ::testing::ValuesIn(kStubCalls),
                         [](const auto &info) { return std::string(info.param.name); });

// The stubs whose caller uses the result: an int is the low 32 bits of the
// routine's word, an address the whole word.
std::vector<StubCall> stubs_with_results() {
  std::vector<StubCall> rows;
  for (const StubCall &s : kStubCalls)
    if (s.result != '\0') rows.push_back(s);
  return rows;
}

class BridgeResult : public BridgeStub {};

TEST_P(BridgeResult, HandsBackTheRoutinesResult) {
  const StubCall &s = GetParam();
  const intptr_t got = s.call();
  ASSERT_EQ(g_seen.calls, 1) << s.name;
  EXPECT_EQ(got, s.result == 'i' ? intptr_t{kIntResult} : word(g_values + 1)) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Stubs, BridgeResult, ::testing::ValuesIn(stubs_with_results()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

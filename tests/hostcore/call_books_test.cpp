// The books an interpreter's host keeps about one call: which scratch blocks
// the module holds, which it gave back (so a second free is told apart from
// a block never handed out), and the messages it raised, each with its cap;
// and the sentences the host makes of them after the call.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/block_pool.h"
#include "hostcore/call_books.h"
#include "hostcore/call_sentences.h"
#include "hostcore/length_limit.h"

namespace {

using hostcore::kMaxScratch;

enum Op { kTake, kGive, kBegin };

// kTake books a fresh block in `slot`; kGive releases the block of `slot`
// (slot -1: an address host_alloc never handed out); kBegin starts a new call.
struct Step {
  Op op;
  int slot = 0;
  int64_t bytes = 64;  // kTake
};

// A block the pool maps fresh: its address cannot be one of the small blocks
// given back before, kept by the pool or freed by it.
constexpr int64_t kMapped = int64_t{4} << 20;

struct ReleaseRow {
  const char *name;
  std::vector<Step> steps;  // every kGive but the last must succeed
  const char *last;         // what the last kGive says: "" for a release
};

// n blocks taken into slots first .. first + n - 1, then given back in order.
std::vector<Step> take_then_give(int first, int n) {
  std::vector<Step> steps;
  for (int i = 0; i < n; ++i) steps.push_back({kTake, first + i});
  for (int i = 0; i < n; ++i) steps.push_back({kGive, first + i});
  return steps;
}

std::vector<Step> then(std::vector<Step> steps, std::vector<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

const ReleaseRow kReleases[] = {
    {"held_block", {{kTake, 0}, {kGive, 0}}, ""},
    {"freed_twice", {{kTake, 0}, {kGive, 0}, {kGive, 0}}, "double free"},
    {"never_handed_out", {{kTake, 0}, {kGive, -1}}, "unknown block"},
    // The pool hands the given-back block out again: held once more, its
    // release is a release, not a second free of the old one.
    {"given_back_and_taken_again", {{kTake, 0}, {kGive, 0}, {kTake, 1}, {kGive, 1}}, ""},
    {"taken_again_then_freed_twice", {{kTake, 0}, {kGive, 0}, {kTake, 1}, {kGive, 1}, {kGive, 1}}, "double free"},
    // What an earlier call gave back is nothing this call handed out.
    {"freed_in_an_earlier_call", {{kTake, 0}, {kGive, 0}, {kBegin}, {kGive, 0}}, "unknown block"},
    // As many given-back blocks as a call may hold are remembered ...
    {"last_remembered_freed_twice", then(take_then_give(0, kMaxScratch), {{kGive, kMaxScratch - 1}}),
     "double free"},
    // ... and one more is not: its second free is all the books can name.
    {"beyond_the_cap_freed_twice",
     then(take_then_give(0, kMaxScratch), {{kTake, kMaxScratch, kMapped}, {kGive, kMaxScratch}, {kGive, kMaxScratch}}),
     "unknown block"},
};

class ScratchRelease : public ::testing::TestWithParam<ReleaseRow> {};

TEST_P(ScratchRelease, TellsTheSecondFreeFromAForeignBlock) {
  const ReleaseRow &row = GetParam();
  hostcore::BlockPool pool;
  hostcore::ScratchBooks books;
  std::vector<void *> slots(kMaxScratch + 1, nullptr);
  int foreign = 0;
  bool released = false;
  std::string why;
  for (std::size_t i = 0; i < row.steps.size(); ++i) {
    const Step &step = row.steps[i];
    if (step.op == kBegin) {
      hostcore::scratch_begin(books);
    } else if (step.op == kTake) {
      slots[step.slot] = hostcore::scratch_take(books, pool, step.bytes);
      ASSERT_NE(slots[step.slot], nullptr) << "step " << i;
    } else {
      void *block = step.slot < 0 ? static_cast<void *>(&foreign) : slots[step.slot];
      why.clear();
      released = hostcore::scratch_give(books, pool, block, &why);
      if (i + 1 < row.steps.size()) {
        ASSERT_TRUE(released) << "step " << i << ": " << why;
      }
    }
  }
  const std::string last = row.last;
  EXPECT_EQ(released, last.empty()) << why;
  if (last.empty()) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_EQ(why.rfind(last + ": the module freed block ", 0), 0u) << why;
  }
  hostcore::scratch_settle(books, pool);
  EXPECT_TRUE(pool.lent.empty()) << "the call's end leaves a block lent";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScratchRelease, ::testing::ValuesIn(kReleases),
                         [](const auto &info) { return std::string(info.param.name); });

// A call holds at most kMaxScratch blocks at once; one given back makes room,
// and the call's end gives every block left behind back to the pool.
TEST(ScratchBooks, HoldsAtMostTheCapAndSettlesWhatIsLeft) {
  hostcore::BlockPool pool;
  hostcore::ScratchBooks books;
  std::vector<void *> held;
  for (int i = 0; i < kMaxScratch; ++i) {
    held.push_back(hostcore::scratch_take(books, pool, 4096));
    ASSERT_NE(held.back(), nullptr) << i;
  }
  EXPECT_EQ(hostcore::scratch_take(books, pool, 4096), nullptr);
  std::string why;
  ASSERT_TRUE(hostcore::scratch_give(books, pool, held[3], &why)) << why;
  EXPECT_NE(hostcore::scratch_take(books, pool, 4096), nullptr);
  EXPECT_EQ(pool.lent.size(), static_cast<std::size_t>(kMaxScratch));
  hostcore::scratch_settle(books, pool);
  EXPECT_TRUE(pool.lent.empty());
  EXPECT_EQ(books.held_count, 0);
}

// Messages beyond the cap are dropped, not the first ones; the refusal names
// every one kept, in the order raised.
struct MessagesRow {
  const char *name;
  int raised;
};

const MessagesRow kMessageCounts[] = {
    {"none", 0}, {"one", 1}, {"up_to_the_cap", hostcore::kMaxMessages}, {"beyond_the_cap", hostcore::kMaxMessages + 3}};

class MessagesKept : public ::testing::TestWithParam<MessagesRow> {};

TEST_P(MessagesKept, KeepsTheFirstUpToTheCapInTheRefusal) {
  const int raised = GetParam().raised;
  hostcore::MessageBooks books;
  // Codes the module never raises, each pair its own, so the sentence shows which were kept.
  for (int i = 0; i < raised; ++i) hostcore::messages_keep(books, {KELI_SERVICE_NOTE, 900 + i, 950 + i});
  const int kept = raised < hostcore::kMaxMessages ? raised : hostcore::kMaxMessages;
  ASSERT_EQ(books.count, kept);

  const std::string text = hostcore::refusal_sentence("FFT refused", 101, 0, 0, books);
  std::string expected = "FFT refused (status 101)";
  for (int i = 0; i < kept; ++i)
    expected += "; the module reported: unknown message (" + std::to_string(900 + i) + ", " +
                std::to_string(950 + i) + ")";
  EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagesKept, ::testing::ValuesIn(kMessageCounts),
                         [](const auto &info) { return std::string(info.param.name); });

// The longest length is named for the memory status of a transform too long
// for the module, and only there: another status, a length the module takes,
// or an unknown length (0) gives the status's text alone.
struct RefusalRow {
  const char *name;
  int32_t status;
  std::size_t length, rows;
  bool names_limit;
};

// A power of two past the longest transform, within a 32-bit size.
constexpr std::size_t kTooLong = std::size_t{1} << 31;

const RefusalRow kRefusals[] = {
    {"memory_too_long", KELI_STATUS_NO_MEMORY, kTooLong, 0, true},
    {"memory_too_long_from_rows", KELI_STATUS_NO_MEMORY, kTooLong, kTooLong / 2 + 1, true},
    {"memory_length_taken", KELI_STATUS_NO_MEMORY, 1024, 0, false},
    {"memory_length_unknown", KELI_STATUS_NO_MEMORY, 0, 0, false},
    {"other_status_too_long", KELI_STATUS_NOT_NUMERIC, kTooLong, 0, false},
};

class RefusalLimit : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(RefusalLimit, NamesTheLongestLengthOnlyForMemory) {
  const RefusalRow &row = GetParam();
  const hostcore::MessageBooks none;
  const std::string text = hostcore::refusal_sentence("said", row.status, row.length, row.rows, none);
  const std::string limit = row.length > 0 ? hostcore::length_refusal(row.length, row.rows) : "";
  ASSERT_EQ(limit.empty(), row.length <= 1024) << limit;
  const std::string tail = " (status " + std::to_string(row.status) + ")";
  EXPECT_EQ(text, row.names_limit ? "said: " + limit + tail : "said" + tail);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusalLimit, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// What the host says of a call that misbehaved: core_call's own error
// first, then every fault the core saw, in order; a clean status 0 without a
// result is a fault of its own, a refusal without one is not. The core's
// faults are cleared for the next call either way. (The Core here was never
// opened: it has created no result.)
struct FaultsRow {
  const char *name;
  int ran;
  int32_t status;
  std::vector<std::string> seen;
  const char *expected;
};

const FaultsRow kFaults[] = {
    {"call_failed", 1, 0, {}, "E"},
    {"call_failed_after_faults", 1, 0, {"a", "b"}, "E; a; b"},
    {"faults_seen", 0, 101, {"a", "b"}, "a; b"},
    {"refused_without_result", 0, 101, {}, ""},
    {"success_without_result", 0, 0, {}, "the module reported success without creating its result"},
    {"success_with_faults", 0, 0, {"a"}, "a"},
};

class CallFaults : public ::testing::TestWithParam<FaultsRow> {};

TEST_P(CallFaults, JoinsTheCallsErrorAndTheCoresFaults) {
  const FaultsRow &row = GetParam();
  hostcore::Core core;
  core.faults_seen = row.seen;
  EXPECT_EQ(hostcore::call_faults(core, row.ran, row.status, "E"), row.expected);
  EXPECT_TRUE(core.faults_seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CallFaults, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

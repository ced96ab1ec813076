// The module-wide host context as the module reads it: word i at i words from
// the start, and the host error value in the record that word 9 points to.
// The positions are the interface's, typed here rather than taken from the
// header, so that a wrong index there fails instead of moving with the test.
#include "host/host_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kHostContextWords = 11;
constexpr int kHostRecordWord = 9;
constexpr int kErrorValueOffset = 368;  // bytes into the host record, on both word widths

class HostContext : public ::testing::Test {
 protected:
  void TearDown() override { set_host_context(nullptr); }
};

TEST_F(HostContext, WordIsCountedInWords) {
  intptr_t context[kHostContextWords];
  for (int i = 0; i < kHostContextWords; ++i) context[i] = 1000 + 7 * i;
  set_host_context(context);
  for (int i = 0; i < kHostContextWords; ++i) EXPECT_EQ(host_context_word(i), 1000 + 7 * i) << i;
}

// Words 8 and 10 point to records of their own with other values at 368,
// and the record holds other doubles on either side: only one place is right.
TEST_F(HostContext, ErrorValueIsTheDoubleAt368InTheRecordOfWord9) {
  constexpr int kRecordSize = kErrorValueOffset + 16;
  alignas(8) unsigned char records[3][kRecordSize];
  for (int r = 0; r < 3; ++r) {
    for (int at = 0; at + 8 <= kRecordSize; at += 8) {
      const double decoy = 100.0 * r + at;
      std::memcpy(records[r] + at, &decoy, sizeof decoy);
    }
  }
  const double error_value = -31415.25;
  std::memcpy(records[1] + kErrorValueOffset, &error_value, sizeof error_value);

  intptr_t context[kHostContextWords] = {};
  context[kHostRecordWord - 1] = reinterpret_cast<intptr_t>(records[0]);
  context[kHostRecordWord] = reinterpret_cast<intptr_t>(records[1]);
  context[kHostRecordWord + 1] = reinterpret_cast<intptr_t>(records[2]);
  set_host_context(context);
  EXPECT_EQ(host_error_value(), error_value);
}

}  // namespace

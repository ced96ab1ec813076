// The records the host reads, byte by byte, and the registration queries,
// through the module as the reference host loaded it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "module_fixture.h"

namespace kelitest {
namespace {

// Copies sizeof(T) bytes from p + offset into a T with memcpy, so a field at any alignment can be
// read without an unaligned or type-punned access; the bytes are taken in the machine's own order.
template <typename T>
T read(const unsigned char *p, int offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// Reads the pointer-sized word at offset and treats it as an address; a stored zero becomes
// nullptr, which the callers assert against before following it.
const unsigned char *word_at(const unsigned char *p, int offset) {
  return reinterpret_cast<const unsigned char *>(read<intptr_t>(p, offset));
}

// Takes exactly size bytes, embedded NULs included, so comparing against a padded string also
// checks the padding bytes.
std::string field(const unsigned char *p, int offset, int size) {
  return std::string(reinterpret_cast<const char *>(p + offset), size);
}

using Registration = ModuleTest;

TEST_F(Registration, ImageInformationBlock) {
  const unsigned char *b = host_.image;
  ASSERT_NE(b, nullptr);
  // The expected key is built with an explicit length of 24 so that its two trailing NULs are part
  // of the comparison; without the length the string would stop at the first NUL.
  EXPECT_EQ(field(b, KELI_IIB_KEY, 24), std::string("KEL_Image_Information=\0\0", 24));
  EXPECT_EQ(read<uint32_t>(b, KELI_IIB_MAGIC), 0xB0BDEBEDu);
  EXPECT_EQ(read<uint32_t>(b, KELI_IIB_EIGHT), 8u);

  // Short release: a digit, a point and two digits, NUL-padded to 6.
  const std::string short_release = field(b, KELI_IIB_SHORT_RELEASE, 6);
  // Only the character classes are checked, so any release of the form digit, point, digit, digit
  // passes.
  EXPECT_TRUE(std::isdigit(short_release[0]) && short_release[1] == '.' &&
              std::isdigit(short_release[2]) && std::isdigit(short_release[3]))
      << short_release;
  EXPECT_EQ(short_release.substr(4), std::string(2, '\0'));
  // Full release: 16 characters led by the short release, NUL-padded to 20.
  const std::string full = field(b, KELI_IIB_FULL_RELEASE, 20);
  // A first NUL at index 16 means the first 16 bytes hold no NUL; the substr(16) check below then
  // requires all four padding bytes to be NUL.
  EXPECT_EQ(full.find('\0'), 16u);
  EXPECT_EQ(full.substr(0, 4), short_release.substr(0, 4));
  EXPECT_EQ(full.substr(16), std::string(4, '\0'));
  // Build date: "Mmm dd yyyy", NUL-padded to 26.
  const std::string date = field(b, KELI_IIB_BUILD_DATE, 26);
  // Eleven characters, then NUL padding. Positions 4 and 5, the day, are not checked, so a
  // blank-padded day such as " 7" passes.
  EXPECT_EQ(date.find('\0'), 11u);
  EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(0, 3)),
            std::string::npos)
      << date;
  EXPECT_EQ(date[3], ' ');
  EXPECT_EQ(date[6], ' ');
  for (int i : {7, 8, 9, 10}) EXPECT_TRUE(std::isdigit(date[i])) << date;
  EXPECT_EQ(date.substr(11), std::string(15, '\0'));

  // The notice is reached through a pointer stored in the block, not held inline, and only its
  // being non-empty is checked.
  const unsigned char *notice = word_at(b, KELI_IIB_NOTICE);
  ASSERT_NE(notice, nullptr);
  EXPECT_GT(std::strlen(reinterpret_cast<const char *>(notice)), 0u);
  // Four bytes "001" plus a NUL, and the version text the host parsed at open must agree with
  // them.
  EXPECT_EQ(field(b, KELI_IIB_VERSION, 4), std::string("001\0", 4));
  EXPECT_EQ(host_.info.version_text, "001");
}

TEST_F(Registration, ModuleTableAndControlBlock) {
  // Slot 0 of the module table points at the control block, and every later slot up to
  // KELI_MODULE_TABLE_WORDS must hold zero.
  const unsigned char *table = word_at(host_.image, KELI_IIB_MODULE_TABLE);
  ASSERT_NE(table, nullptr);
  const unsigned char *mcb = word_at(table, 0);
  ASSERT_NE(mcb, nullptr);
  for (int i = 1; i < KELI_MODULE_TABLE_WORDS; ++i)
    EXPECT_EQ(read<intptr_t>(table, i * KELI_WORD), 0) << "slot " << i;

  EXPECT_EQ(read<uint16_t>(mcb, KELI_MCB_ZERO16), 0);
  EXPECT_EQ(read<uint16_t>(mcb, KELI_MCB_FFFF), 0xFFFF);
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_1024_A), 1024u);
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_1024_B), 1024u);
  // The name is 8 bytes padded with a blank and has no NUL; the host's module_name keeps that
  // blank.
  EXPECT_EQ(field(mcb, KELI_MCB_NAME, 8), "kelifft ");  // trailing blank, no NUL
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_ZERO32), 0u);
  // The query word must equal the query function the host holds, so the host calls the function
  // the block names.
  EXPECT_EQ(read<intptr_t>(mcb, KELI_MCB_QUERY), reinterpret_cast<intptr_t>(host_.query));
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_ONE), 1u);
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_9683), 9683u);
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_0203A1EC), 0x0203A1ECu);
  EXPECT_EQ(read<uint32_t>(mcb, KELI_MCB_FIFTEEN), 15u);
  EXPECT_EQ(host_.info.module_name, "kelifft ");
}

TEST_F(Registration, DefinitionTableAndRecords) {
  const unsigned char *t = host_.definitions;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(read<uint32_t>(t, KELI_DEFTAB_COUNT), 2u);
  const unsigned char *fft = word_at(t, KELI_DEFTAB_FIRST);
  const char *names[] = {"FFT", "IFFT"};
  for (int i = 0; i < 2; ++i) {
    // The two records lie back to back, so the second starts KELI_DEF_SIZE bytes after the first.
    const unsigned char *d = fft + i * KELI_DEF_SIZE;  // back to back, 40 bytes apart
    std::string name(names[i]);
    name.resize(24, '\0');
    EXPECT_EQ(field(d, KELI_DEF_NAME, 24), name);
    EXPECT_EQ(read<uint16_t>(d, KELI_DEF_ARGUMENTS), 1);
    EXPECT_EQ(read<uint16_t>(d, KELI_DEF_RESULTS), 1);
    EXPECT_EQ(field(d, KELI_DEF_KIND, 8), std::string("I\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(read<uint32_t>(d, KELI_DEF_ONE), 1u);
  }
  ASSERT_EQ(host_.info.functions.size(), 2u);
  EXPECT_EQ(host_.info.functions[1].name, "IFFT");
}

// Every query allocates a new table. Two definition queries and two entry queries make the four
// allocator calls checked at the end, and each copy must match byte for byte the table the host
// kept at open.
TEST_F(Registration, EachQueryBuildsAFreshTableOfEqualContent) {
  const int before = host_.allocator_calls;
  auto *a = static_cast<unsigned char *>(host_.query(KELI_QUERY_DEFINITIONS));
  auto *b = static_cast<unsigned char *>(host_.query(KELI_QUERY_DEFINITIONS));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(std::memcmp(a, b, KELI_DEFTAB_SIZE), 0);
  EXPECT_EQ(std::memcmp(a, host_.definitions, KELI_DEFTAB_SIZE), 0);

  auto *e = static_cast<unsigned char *>(host_.query(KELI_QUERY_ENTRIES));
  auto *f = static_cast<unsigned char *>(host_.query(KELI_QUERY_ENTRIES));
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e, f);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NE(read<intptr_t>(e, i * KELI_WORD), 0) << "entry " << i;
    EXPECT_EQ(read<intptr_t>(e, i * KELI_WORD), read<intptr_t>(f, i * KELI_WORD));
    EXPECT_EQ(read<intptr_t>(e, i * KELI_WORD), read<intptr_t>(host_.entries, i * KELI_WORD));
  }
  // Words 1 and 2 must differ, so "FFT" and "IFFT" reach two distinct entries.
  EXPECT_NE(read<intptr_t>(e, KELI_WORD), read<intptr_t>(e, 2 * KELI_WORD));
  EXPECT_EQ(host_.allocator_calls, before + 4);
}

// Kinds 0, 3 and -1 return null with no allocation and no host service call. The books are reset
// first so that calls starts out empty.
TEST_F(Registration, OtherKindsAnswerNullWithoutAllocating) {
  const int before = host_.allocator_calls;
  host_reset_books(host_);
  for (int32_t kind : {0, 3, -1}) EXPECT_EQ(host_.query(kind), nullptr) << kind;
  EXPECT_EQ(host_.allocator_calls, before);
  EXPECT_TRUE(host_.calls.empty());
}

// With the allocator failing, each table kind raises exactly one fatal message with codes
// (KELI_MSG_NO_TABLE_A, 0) and marks the system group once. The books are reset for each kind, so
// these counts are per query.
TEST_F(Registration, NoTableMemoryRaisesTheFatalMessageThenNull) {
  host_reset_books(host_);
  host_.faults.null_allocator = true;
  for (int32_t kind : {KELI_QUERY_DEFINITIONS, KELI_QUERY_ENTRIES}) {
    host_reset_books(host_);
    EXPECT_EQ(host_.query(kind), nullptr) << kind;
    EXPECT_EQ(services(), (Services{kFatal})) << kind;
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].code_a, KELI_MSG_NO_TABLE_A);
    EXPECT_EQ(host_.messages[0].code_b, 0);
    EXPECT_EQ(host_.use_marks[KELI_GROUP_SYSTEM], 1);
  }
}

// Open fails with a nonzero result and error text, and the module's no-table message is still the
// first one recorded.
TEST(RegistrationOpen, AHostWithoutTableMemoryCannotRegister) {
  refhost::Host host;
  host.faults.null_allocator = true;
  std::string error;
  EXPECT_NE(refhost::host_open(host, KELIFFT_MODULE_PATH, &error), 0);
  EXPECT_FALSE(error.empty());
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages[0].code_a, KELI_MSG_NO_TABLE_A);
  refhost::host_close(host);
}

// A second mcn_main keeps the new host context: the module then talks to the
// host that loaded it last.
TEST(RegistrationOpen, ASecondHostTakesOverTheModule) {
  // Both hosts see the same image, and a call made through the second host is recorded in the
  // second host's calls.
  refhost::Host first, second;
  std::string error;
  ASSERT_EQ(refhost::host_open(first, KELIFFT_MODULE_PATH, &error), 0) << error;
  ASSERT_EQ(refhost::host_open(second, KELIFFT_MODULE_PATH, &error), 0) << error;
  EXPECT_EQ(first.image, second.image);
  refhost::Matrix result;
  int32_t status = -1;
  ASSERT_EQ(refhost::host_call(second, "FFT", column({1, 2, 3, 4}), &result, &status, &error), 0);
  EXPECT_EQ(status, KELI_STATUS_OK);
  EXPECT_FALSE(second.calls.empty());
  refhost::host_close(second);
  refhost::host_close(first);
}

}  // namespace
}  // namespace kelitest

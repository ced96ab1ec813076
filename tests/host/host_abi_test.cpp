// The ABI header's numbers against the interface's own. Every test that reads
// a record or a host context goes through host_abi.h, so a wrong number there
// moves the module and its tests together and passes unseen. The numbers on
// the right are typed from the written definition of the interface (records,
// host context, services, codes), one column per word width, and never from
// the header: they are the second, independent copy that the header's must
// match. The rest of the project keeps these facts in the header alone.
#include "host/host_abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

constexpr bool kWide = sizeof(void *) == 8;  // picks the x86-64 column

// One bridge stub as the header's table states it.
struct HeaderStub {
  const char *name;
  long long group, service;
  const char *arguments;
  char result;
};

constexpr HeaderStub kHeaderStubs[] = {
#define KELI_TEST_STUB(name, id, group, service, arguments, result) \
  {#name, group, service, arguments, result},
    KELI_HOST_STUBS(KELI_TEST_STUB)
#undef KELI_TEST_STUB
};

// The header's row for a stub; a stub it lacks has group and service -1,
// which no literal matches.
constexpr HeaderStub header_stub(std::string_view name) {
  for (const HeaderStub &s : kHeaderStubs)
    if (name == s.name) return s;
  return {"", -1, -1, "", '\0'};
}

struct Number {
  const char *name;   // what the number is; also the test's name
  long long header;   // the header's value
  long long narrow;   // the interface's number for 4-byte words (i386)
  long long wide;     // and for 8-byte words (x86-64)
};

std::ostream &operator<<(std::ostream &out, const Number &n) { return out << n.name; }

// A header enumerator or macro under its own name.
#define KELI_NUMBER(constant, narrow, wide) {#constant, (long long)(constant), narrow, wide}
// A stub's group and service, from the header's stub table and from its
// KELI_SERVICE_ constant.
#define KELI_STUB_NUMBERS(stub, id, in_group, number)                        \
  {#stub "_group", header_stub(#stub).group, in_group, in_group},              \
  {#stub "_service", header_stub(#stub).service, number, number},              \
  {"KELI_SERVICE_" #id, (long long)(KELI_SERVICE_##id), number, number}

const Number kNumbers[] = {
    {"word_size", (long long)sizeof(intptr_t), 4, 8},
    KELI_NUMBER(KELI_WORD, 4, 8),

    // Image-information block.
    {"key_text_length", (long long)std::strlen(KELI_KEY_TEXT), 22, 22},
    KELI_NUMBER(KELI_MAGIC, 0xB0BDEBED, 0xB0BDEBED),
    {"version_text_with_nul", (long long)sizeof KELI_VERSION_TEXT, 4, 4},
    KELI_NUMBER(KELI_IIB_KEY, 0, 0),
    KELI_NUMBER(KELI_IIB_KEY_SIZE, 24, 24),
    KELI_NUMBER(KELI_IIB_MAGIC, 24, 24),
    KELI_NUMBER(KELI_IIB_EIGHT, 28, 28),
    KELI_NUMBER(KELI_IIB_SHORT_RELEASE, 32, 32),
    KELI_NUMBER(KELI_IIB_SHORT_RELEASE_SIZE, 6, 6),
    KELI_NUMBER(KELI_IIB_FULL_RELEASE, 38, 38),
    KELI_NUMBER(KELI_IIB_FULL_RELEASE_SIZE, 20, 20),
    KELI_NUMBER(KELI_IIB_BUILD_DATE, 58, 58),
    KELI_NUMBER(KELI_IIB_BUILD_DATE_SIZE, 26, 26),
    KELI_NUMBER(KELI_IIB_MODULE_TABLE, 84, 84),
    KELI_NUMBER(KELI_IIB_NOTICE, 88, 92),
    KELI_NUMBER(KELI_IIB_VERSION, 92, 100),
    KELI_NUMBER(KELI_IIB_SIZE, 96, 104),

    // Module table.
    KELI_NUMBER(KELI_MODULE_TABLE_WORDS, 8, 8),
    KELI_NUMBER(KELI_MODULE_TABLE_SIZE, 32, 64),

    // Module control block.
    {"module_name_length", (long long)std::strlen(KELI_MODULE_NAME), 8, 8},
    KELI_NUMBER(KELI_MCB_ZERO16, 0, 0),
    KELI_NUMBER(KELI_MCB_FFFF, 2, 2),
    KELI_NUMBER(KELI_MCB_1024_A, 4, 4),
    KELI_NUMBER(KELI_MCB_1024_B, 8, 8),
    KELI_NUMBER(KELI_MCB_NAME, 12, 12),
    KELI_NUMBER(KELI_MCB_NAME_SIZE, 8, 8),
    KELI_NUMBER(KELI_MCB_ZERO32, 20, 20),
    KELI_NUMBER(KELI_MCB_QUERY, 24, 24),
    KELI_NUMBER(KELI_MCB_ONE, 28, 32),
    KELI_NUMBER(KELI_MCB_9683, 32, 36),
    KELI_NUMBER(KELI_MCB_0203A1EC, 36, 40),
    KELI_NUMBER(KELI_MCB_FIFTEEN, 40, 44),
    KELI_NUMBER(KELI_MCB_SIZE, 44, 48),

    // Function-definition record.
    KELI_NUMBER(KELI_DEF_NAME, 0, 0),
    KELI_NUMBER(KELI_DEF_NAME_SIZE, 24, 24),
    KELI_NUMBER(KELI_DEF_ARGUMENTS, 24, 24),
    KELI_NUMBER(KELI_DEF_RESULTS, 26, 26),
    KELI_NUMBER(KELI_DEF_KIND, 28, 28),
    KELI_NUMBER(KELI_DEF_KIND_SIZE, 8, 8),
    KELI_NUMBER(KELI_DEF_ONE, 36, 36),
    KELI_NUMBER(KELI_DEF_SIZE, 40, 40),

    // Registration: queries, definition table, entry table, allocator flags.
    KELI_NUMBER(KELI_QUERY_DEFINITIONS, 1, 1),
    KELI_NUMBER(KELI_QUERY_ENTRIES, 2, 2),
    KELI_NUMBER(KELI_DEFTAB_COUNT, 0, 0),
    KELI_NUMBER(KELI_DEFTAB_FIRST, 4, 4),
    KELI_NUMBER(KELI_DEFTAB_SIZE, 8, 12),
    KELI_NUMBER(KELI_FUNCTION_COUNT, 2, 2),
    KELI_NUMBER(KELI_FUNCTION_FFT, 1, 1),
    KELI_NUMBER(KELI_FUNCTION_IFFT, 2, 2),
    {"entry_table_size", (long long)(KELI_FUNCTION_COUNT + 1) * KELI_WORD, 12, 24},
    KELI_NUMBER(KELI_ALLOC_FLAGS, 8198, 8198),

    // Host context: word indices, the groups the directory and the use marks
    // cover, and where the host error value lies in the host record.
    KELI_NUMBER(KELI_CTX_SERVICE_DIRECTORY, 0, 0),
    KELI_NUMBER(KELI_CTX_USE_MARKS, 1, 1),
    KELI_NUMBER(KELI_CTX_HOST_RECORD, 9, 9),
    KELI_NUMBER(KELI_CTX_ALLOCATOR, 10, 10),
    KELI_NUMBER(KELI_CTX_WORDS, 11, 11),
    KELI_NUMBER(KELI_SERVICE_GROUPS, 139, 139),
    KELI_NUMBER(KELI_HOST_ERROR_VALUE, 368, 368),

    // Service groups and numbers: the largest service is 70.
    KELI_NUMBER(KELI_GROUP_SYSTEM, 30, 30),
    KELI_NUMBER(KELI_GROUP_MATRIX, 138, 138),
    {"stub_count", (long long)std::size(kHeaderStubs), 8, 8},
    KELI_STUB_NUMBERS(host_get_argument, GET_ARGUMENT, 138, 15),
    KELI_STUB_NUMBERS(host_check_argument, CHECK_ARGUMENT, 138, 45),
    KELI_STUB_NUMBERS(host_create_result, CREATE_RESULT, 138, 5),
    KELI_STUB_NUMBERS(host_result_data, RESULT_DATA, 138, 7),
    KELI_STUB_NUMBERS(host_alloc, ALLOC, 138, 10),
    KELI_STUB_NUMBERS(host_free, FREE, 138, 12),
    KELI_STUB_NUMBERS(host_note, NOTE, 30, 70),
    KELI_STUB_NUMBERS(host_fatal, FATAL, 30, 4),
    KELI_NUMBER(KELI_SERVICE_TABLE_WORDS, 71, 71),

    // Message codes.
    KELI_NUMBER(KELI_MSG_KERNEL_A, 178, 178),
    KELI_NUMBER(KELI_MSG_KERNEL_B, 188, 188),
    KELI_NUMBER(KELI_MSG_NO_TABLE_A, 1016, 1016),
    KELI_NUMBER(KELI_MSG_NO_TABLE_B, 0, 0),

    // Status codes of "FFT" and "IFFT".
    KELI_NUMBER(KELI_STATUS_OK, 0, 0),
    KELI_NUMBER(KELI_STATUS_NO_MEMORY, 1, 1),
    KELI_NUMBER(KELI_STATUS_NO_DATA, 2, 2),
    KELI_NUMBER(KELI_STATUS_SHAPE, 6, 6),
    KELI_NUMBER(KELI_STATUS_NOT_NUMERIC, 13, 13),
    KELI_NUMBER(KELI_STATUS_REFUSED, 17, 17),
    KELI_NUMBER(KELI_STATUS_BOUND, 100, 100),
    KELI_NUMBER(KELI_STATUS_KERNEL, 101, 101),
    KELI_NUMBER(KELI_STATUS_INVERSE_KERNEL, 300, 300),
};

#undef KELI_NUMBER
#undef KELI_STUB_NUMBERS

class AbiNumber : public ::testing::TestWithParam<Number> {};

TEST_P(AbiNumber, HeaderHoldsTheInterfacesNumber) {
  const Number &n = GetParam();
  EXPECT_EQ(n.header, kWide ? n.wide : n.narrow)
      << n.name << " on " << (kWide ? "x86-64" : "i386");
}

INSTANTIATE_TEST_SUITE_P(Numbers, AbiNumber, ::testing::ValuesIn(kNumbers),
                         [](const auto &info) { return std::string(info.param.name); });

// The kinds of a stub's argument words ('i' an int, sign-extended; 'p' an
// address) and of its result word; '\0' where the stub's result is not used.
struct StubKinds {
  const char *name;
  const char *arguments;
  char result;
};

std::ostream &operator<<(std::ostream &out, const StubKinds &s) { return out << s.name; }

const StubKinds kStubKinds[] = {
    {"host_get_argument", "ipppp", '\0'},
    {"host_check_argument", "i", 'i'},
    {"host_create_result", "iii", 'p'},
    {"host_result_data", "i", 'p'},
    {"host_alloc", "pi", '\0'},
    {"host_free", "p", '\0'},
    {"host_note", "ii", '\0'},
    {"host_fatal", "ii", '\0'},
};

class AbiStubKinds : public ::testing::TestWithParam<StubKinds> {};

TEST_P(AbiStubKinds, ArgumentAndResultWords) {
  const StubKinds &s = GetParam();
  const HeaderStub h = header_stub(s.name);
  EXPECT_STREQ(h.arguments, s.arguments) << s.name;
  // An int result is cut to 32 bits, a pointer result kept whole: a wrong
  // kind loses the upper half of an address on x86-64.
  if (s.result != '\0') {
    EXPECT_EQ(h.result, s.result) << s.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Stubs, AbiStubKinds, ::testing::ValuesIn(kStubKinds),
                         [](const auto &info) { return std::string(info.param.name); });

// The signatures, as C declarations of the interface: a wider or narrower
// integer would pass the wrong bits on one of the two word widths.
TEST(AbiSignatures, FunctionTypes) {
  EXPECT_TRUE((std::is_same_v<keli_main_fn, const void *(*)(void *, uint32_t)>));
  EXPECT_TRUE((std::is_same_v<keli_query_fn, void *(*)(int32_t)>));
  EXPECT_TRUE((std::is_same_v<keli_entry_fn, int32_t (*)(const int32_t *)>));
  EXPECT_TRUE((std::is_same_v<keli_allocate_fn, void *(*)(void *, int32_t, int32_t)>));
  EXPECT_TRUE((std::is_same_v<keli_host_routine,
                              intptr_t (*)(int32_t, int32_t, void *const *, intptr_t, intptr_t,
                                           intptr_t, intptr_t, intptr_t)>));
}

// The texts the records carry and the one symbol a host looks up.
TEST(AbiTexts, KeyNameVersionAndSymbol) {
  EXPECT_STREQ(KELI_KEY_TEXT, "KEL_Image_Information=");
  EXPECT_STREQ(KELI_MODULE_NAME, "kelifft ");  // seven letters and a blank
  EXPECT_STREQ(KELI_VERSION_TEXT, "001");
  EXPECT_STREQ(KELI_MAIN_SYMBOL, "mcn_main");
}

}  // namespace

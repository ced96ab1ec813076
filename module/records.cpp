#include "module/records.h"

#include <cstddef>

#include "module/registration.h"

namespace {

// Packed layouts; every offset is checked against the shared ABI header.
struct __attribute__((packed)) image_information {
  char key[KELI_IIB_KEY_SIZE];
  uint32_t magic;
  uint32_t eight;
  char short_release[KELI_IIB_SHORT_RELEASE_SIZE];
  char full_release[KELI_IIB_FULL_RELEASE_SIZE];
  char build_date[KELI_IIB_BUILD_DATE_SIZE];
  const void *module_table;
  const char *notice;
  char version[4];
};
static_assert(offsetof(image_information, magic) == KELI_IIB_MAGIC);
static_assert(offsetof(image_information, eight) == KELI_IIB_EIGHT);
static_assert(offsetof(image_information, short_release) == KELI_IIB_SHORT_RELEASE);
static_assert(offsetof(image_information, full_release) == KELI_IIB_FULL_RELEASE);
static_assert(offsetof(image_information, build_date) == KELI_IIB_BUILD_DATE);
static_assert(offsetof(image_information, module_table) == KELI_IIB_MODULE_TABLE);
static_assert(offsetof(image_information, notice) == KELI_IIB_NOTICE);
static_assert(offsetof(image_information, version) == KELI_IIB_VERSION);
static_assert(sizeof(image_information) == KELI_IIB_SIZE);

struct __attribute__((packed)) module_control_block {
  uint16_t zero16;
  uint16_t ffff;
  uint32_t size_a;
  uint32_t size_b;
  char name[KELI_MCB_NAME_SIZE];
  uint32_t zero32;
  keli_query_fn query;
  uint32_t one;
  uint32_t code_9683;
  uint32_t code_0203a1ec;
  uint32_t fifteen;
};
static_assert(offsetof(module_control_block, name) == KELI_MCB_NAME);
static_assert(offsetof(module_control_block, zero32) == KELI_MCB_ZERO32);
static_assert(offsetof(module_control_block, query) == KELI_MCB_QUERY);
static_assert(offsetof(module_control_block, one) == KELI_MCB_ONE);
static_assert(offsetof(module_control_block, code_9683) == KELI_MCB_9683);
static_assert(offsetof(module_control_block, code_0203a1ec) == KELI_MCB_0203A1EC);
static_assert(offsetof(module_control_block, fifteen) == KELI_MCB_FIFTEEN);
static_assert(sizeof(module_control_block) == KELI_MCB_SIZE);

struct __attribute__((packed)) function_definition {
  char name[KELI_DEF_NAME_SIZE];
  uint16_t arguments;
  uint16_t results;
  char kind[KELI_DEF_KIND_SIZE];
  uint32_t one;
};
static_assert(offsetof(function_definition, arguments) == KELI_DEF_ARGUMENTS);
static_assert(offsetof(function_definition, results) == KELI_DEF_RESULTS);
static_assert(offsetof(function_definition, kind) == KELI_DEF_KIND);
static_assert(offsetof(function_definition, one) == KELI_DEF_ONE);
static_assert(sizeof(function_definition) == KELI_DEF_SIZE);

// The host gives these words their meaning; the module only supplies them.
constinit const module_control_block kControlBlock = {
    0, 0xFFFF, 1024, 1024, {'k', 'e', 'l', 'i', 'f', 'f', 't', ' '}, 0, module_query, 1,
    9683, 0x0203A1EC, 15,
};

constinit const void *const kModuleTable[KELI_MODULE_TABLE_WORDS] = {&kControlBlock};

// Fixed texts keep the build reproducible: the same source, the same bytes.
constexpr char kNotice[] = "kelifft 1.00: FFT and IFFT of real vectors, in doubles";

constinit const image_information kImage = {
    KELI_KEY_TEXT,          // 22 characters; the rest of the field is NUL
    KELI_MAGIC,
    8,
    "1.00",                 // a digit, a point and two digits
    "1.00 kelifft-001",     // 16 characters, led by the short release
    "Dec 14 2026",          // the release's date, not the compiler's clock
    kModuleTable,
    kNotice,
    KELI_VERSION_TEXT,
};

// One argument, one result, kind "I", then 1: the same for both functions.
constinit const function_definition kDefinitions[KELI_FUNCTION_COUNT] = {
    {"FFT", 1, 1, "I", 1},
    {"IFFT", 1, 1, "I", 1},
};

}  // namespace

const void *first_function_definition() { return &kDefinitions[0]; }

const void *image_information_block() { return &kImage; }

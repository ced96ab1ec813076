// A module that loads like kelifft but fails on purpose, for the paths of
// kelhost that the real module never takes:
//   "FFT"  raises the kernel-failure message (178, 188) and returns 101;
//   "IFFT" takes a scratch block, never releases it and returns 0, which the
//          host books as misbehaviour.
#include <cstdint>
#include <cstring>

#include "host/host_abi.h"

namespace {

// Host context saved by mcn_main; context_word reads from it, so every service call and every
// allocation needs mcn_main to have run first.
void *g_context = nullptr;
unsigned char g_image[KELI_IIB_SIZE];
unsigned char g_module_table[KELI_MODULE_TABLE_SIZE];
unsigned char g_control[KELI_MCB_SIZE];
unsigned char g_definitions[2 * KELI_DEF_SIZE];
const char g_notice[] = "a module that fails on purpose, for kelhost's tests";

// Reads the index-th pointer-sized word of the context through memcpy, so the context needs no
// particular alignment; index k starts at byte k * KELI_WORD.
intptr_t context_word(int index) {
  intptr_t word;
  std::memcpy(&word, static_cast<const unsigned char *>(g_context) + index * KELI_WORD, sizeof word);
  return word;
}

// Sets the group's use mark, looks up the group's table in the service directory and the routine
// in that table's slot `service`, then hands the routine that same table, making this the sound
// call of its own group.
intptr_t call_service(int32_t group, int32_t service, intptr_t w1 = 0, intptr_t w2 = 0) {
  reinterpret_cast<unsigned char *>(context_word(KELI_CTX_USE_MARKS))[group] = 1;
  const auto *directory = reinterpret_cast<const intptr_t *>(context_word(KELI_CTX_SERVICE_DIRECTORY));
  auto *const *table = reinterpret_cast<void *const *>(directory[group]);
  const auto routine = reinterpret_cast<keli_host_routine>(reinterpret_cast<const intptr_t *>(table)[service]);
  return routine(group, service, table, w1, w2, 0, 0, 0);
}

void put_word(unsigned char *at, const void *pointer) {
  const intptr_t word = reinterpret_cast<intptr_t>(pointer);
  std::memcpy(at, &word, sizeof word);
}
void put_u16(unsigned char *at, uint16_t value) { std::memcpy(at, &value, sizeof value); }
void put_u32(unsigned char *at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

int32_t failing_fft(const int32_t *) {
  // Raises the note with the two kernel-failure message numbers, then returns the kernel status
  // without making a result.
  call_service(KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE, KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B);
  return KELI_STATUS_KERNEL;
}

int32_t leaking_ifft(const int32_t *) {
  void *block = nullptr;
  // The block's address goes in as w1 and 64 bytes as w2; nothing here releases the block.
  call_service(KELI_GROUP_MATRIX, KELI_SERVICE_ALLOC, reinterpret_cast<intptr_t>(&block), 64);
  return KELI_STATUS_OK;
}

// The allocator word points at a record whose first bytes hold the function pointer, and the
// function is handed that record back as its first argument.
void *allocate(int32_t bytes) {
  const intptr_t allocator = context_word(KELI_CTX_ALLOCATOR);
  keli_allocate_fn allocate_fn;
  std::memcpy(&allocate_fn, reinterpret_cast<const void *>(allocator), sizeof allocate_fn);
  return allocate_fn(reinterpret_cast<void *>(allocator), bytes, KELI_ALLOC_FLAGS);
}

void *module_query(int32_t kind) {
  if (kind == KELI_QUERY_DEFINITIONS) {
    // Both tables come from the host's allocator; a null from it is passed straight back to the
    // host.
    auto *table = static_cast<unsigned char *>(allocate(KELI_DEFTAB_SIZE));
    if (table == nullptr) return nullptr;
    put_u32(table + KELI_DEFTAB_COUNT, KELI_FUNCTION_COUNT);
    put_word(table + KELI_DEFTAB_FIRST, g_definitions);
    return table;
  }
  if (kind == KELI_QUERY_ENTRIES) {
    auto *table = static_cast<unsigned char *>(allocate(3 * KELI_WORD));
    if (table == nullptr) return nullptr;
    const keli_entry_fn entries[2] = {&failing_fft, &leaking_ifft};
    // Entries start one word into the table, FFT then IFFT, the same order as the names in
    // build_records.
    std::memcpy(table + KELI_WORD, entries, sizeof entries);
    return table;
  }
  return nullptr;
}

void build_records() {
  // The key is copied without its terminating NUL.
  std::memcpy(g_image + KELI_IIB_KEY, KELI_KEY_TEXT, sizeof KELI_KEY_TEXT - 1);
  put_u32(g_image + KELI_IIB_MAGIC, KELI_MAGIC);
  put_u32(g_image + KELI_IIB_EIGHT, 8);
  std::memcpy(g_image + KELI_IIB_SHORT_RELEASE, "0.00", 4);
  std::memcpy(g_image + KELI_IIB_FULL_RELEASE, "0.00 failing", 12);
  std::memcpy(g_image + KELI_IIB_BUILD_DATE, "Jan 01 2000", 11);
  put_word(g_image + KELI_IIB_MODULE_TABLE, g_module_table);
  put_word(g_image + KELI_IIB_NOTICE, g_notice);
  std::memcpy(g_image + KELI_IIB_VERSION, KELI_VERSION_TEXT, 4);
  put_word(g_module_table, g_control);
  put_u16(g_control + KELI_MCB_FFFF, 0xFFFF);
  std::memcpy(g_control + KELI_MCB_NAME, "failing ", KELI_MCB_NAME_SIZE);
  const keli_query_fn query = &module_query;
  put_word(g_control + KELI_MCB_QUERY, reinterpret_cast<const void *>(query));
  const char *names[2] = {"FFT", "IFFT"};
  for (int i = 0; i < 2; ++i) {
    unsigned char *record = g_definitions + i * KELI_DEF_SIZE;
    std::memcpy(record + KELI_DEF_NAME, names[i], std::strlen(names[i]));
    put_u16(record + KELI_DEF_ARGUMENTS, 1);
    put_u16(record + KELI_DEF_RESULTS, 1);
  }
}

}  // namespace

// Keeps the context before building the records, because a later query allocates through it; the
// records are rebuilt on each call and the second argument is unused.
extern "C" __attribute__((visibility("default"))) const void *mcn_main(void *host_context, uint32_t) {
  g_context = host_context;
  build_records();
  return g_image;
}

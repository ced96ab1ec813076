/*
 * Builds the registration tables the host asks for through module_query, in memory from the host's
 * own allocator. module_query fixes the count and picks the records, and build_registration_table
 * lays them out: a definitions table holds the count and a pointer to the first definition record,
 * and an entries table holds one word per function after word 0.
 */
#include "module/registration.h"

#include <cstring>

#include "host/host_bridge.h"
#include "host/host_context.h"
#include "module/records.h"
#include "transform/entries.h"

namespace {

// Asks the host allocator for `bytes`; raises the fatal message on null.
unsigned char *allocate_table(int32_t bytes) {
  // The context word is the allocator object itself: its leading bytes hold the allocate function,
  // and the object is passed back as that call's first argument.
  void *allocator = reinterpret_cast<void *>(host_context_word(KELI_CTX_ALLOCATOR));
  keli_allocate_fn allocate;
  std::memcpy(&allocate, allocator, sizeof allocate);
  auto *table = static_cast<unsigned char *>(allocate(allocator, bytes, KELI_ALLOC_FLAGS));
  if (table == nullptr) host_fatal(KELI_MSG_NO_TABLE_A, KELI_MSG_NO_TABLE_B);
  return table;
}

}  // namespace

void *build_registration_table(int32_t kind, int32_t count, const void *definitions,
                               const keli_entry_fn *entries) {
  if (kind == KELI_QUERY_DEFINITIONS) {
    // When host_fatal returns, allocate_table hands back null, and this check turns it into a null
    // result.
    unsigned char *table = allocate_table(KELI_DEFTAB_SIZE);
    if (table == nullptr) return nullptr;
    const uint32_t n = static_cast<uint32_t>(count);
    std::memcpy(table + KELI_DEFTAB_COUNT, &n, sizeof n);
    std::memcpy(table + KELI_DEFTAB_FIRST, &definitions, sizeof definitions);
    return table;
  }
  if (kind == KELI_QUERY_ENTRIES) {
    // Word 0 stays as the allocator delivered it; word i is function i.
    unsigned char *table = allocate_table((count + 1) * KELI_WORD);
    if (table == nullptr) return nullptr;
    // With a count of 2, the entries land at byte offsets KELI_WORD and 2*KELI_WORD of the (count
    // + 1)-word table.
    for (int32_t i = 0; i < count; ++i)
      std::memcpy(table + (i + 1) * KELI_WORD, &entries[i], sizeof entries[i]);
    return table;
  }
  return nullptr;
}

extern "C" void *module_query(int32_t kind) {
  if (kind == KELI_QUERY_DEFINITIONS)
    return build_registration_table(KELI_QUERY_DEFINITIONS, KELI_FUNCTION_COUNT,
                                    first_function_definition(), nullptr);
  if (kind == KELI_QUERY_ENTRIES) {
    // The order must match kDefinitions, FFT then IFFT, because entry i serves definition i.
    const keli_entry_fn entries[KELI_FUNCTION_COUNT] = {fft_function, ifft_function};
    return build_registration_table(KELI_QUERY_ENTRIES, KELI_FUNCTION_COUNT, nullptr, entries);
  }
  return nullptr;
}

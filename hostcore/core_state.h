// Inside the host core: the host context and everything behind it, as one
// heap record per open Core, shared by the loader, the service routines and
// core_call. Not part of the hostcore API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/host_core.h"

namespace hostcore {

// A service table: one word per service number, then the CoreState, which
// is how a routine finds its host from the table the stub hands it.
constexpr int kTableHostSlot = KELI_SERVICE_TABLE_WORDS;
constexpr int kTableWords = KELI_SERVICE_TABLE_WORDS + 1;
// The host record: the error value at KELI_HOST_ERROR_VALUE, rounded up.
constexpr int kHostRecordBytes = 384;
// Bounds for reading module records: a malformed module claims no more.
constexpr int kMaxFunctions = 64;
constexpr std::size_t kMaxNoticeBytes = 4096;

// A block of the host allocator: a registration table, kept until core_close.
struct TableBlock {
  void *data = nullptr;
  std::size_t bytes = 0;
};

struct CoreState {
  Core *core = nullptr;
  Storage *storage = nullptr;  // core->storage as core_open found it: one load less a service
  keli_main_fn main = nullptr;

  // What the module reads: the context and the records it points to.
  intptr_t context[KELI_CTX_WORDS] = {};
  intptr_t directory[KELI_SERVICE_GROUPS] = {};
  intptr_t matrix_table[kTableWords] = {};  // group 138
  intptr_t system_table[kTableWords] = {};  // group 30
  intptr_t other_table[kTableWords] = {};   // every other group
  alignas(8) unsigned char host_record[kHostRecordBytes] = {};
  intptr_t allocator[2] = {};  // routine, then this CoreState

  std::vector<TableBlock> registration_blocks;

  // The call in progress (has_result stays for core_result_created).
  bool in_call = false;
  int32_t argument_reference = 1;  // its address goes to the entry
  int argument_fetches = 0;        // host_get_argument calls so far
  bool has_result = false;
};

// services.cpp: the context, its tables, the allocator, and which Core's
// context each loaded library holds.
void build_host_context(CoreState &state);
void register_state(CoreState &state);
void unregister_state(CoreState &state);
// Calls mcn_main with this state's context and returns what it returned.
const void *hand_context(CoreState &state);
// Makes the module's context this state's, calling mcn_main again only when
// another state took it over.
void claim_module_context(CoreState &state);
void free_registration_blocks(CoreState &state);

}  // namespace hostcore

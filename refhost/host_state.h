// Inside the reference host: the host context and everything behind it, as
// one heap record per Host, shared by the loader, the service routines, the
// matrix storage and host_call. Not part of the refhost API.
//
// Glossary: a *grave* is storage the host moved matrix values (or a freed
// scratch block) away from; it stays allocated and poisoned until the end of
// the call, so that a read through the old pointer yields kStalePoison (or
// trips AddressSanitizer) and a write through it is found afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "refhost/refhost.h"

namespace refhost {

// A service table: one word per service number, then the HostState.
constexpr int kTableHostSlot = KELI_SERVICE_TABLE_WORDS;
constexpr int kTableWords = KELI_SERVICE_TABLE_WORDS + 1;
// The host record: the error value at KELI_HOST_ERROR_VALUE, rounded up.
constexpr int kHostRecordBytes = 384;
// Bounds for reading module records.
constexpr int kMaxFunctions = 64;
constexpr std::size_t kMaxNoticeBytes = 4096;

// A malloc block the host handed out: scratch or registration table.
struct Block {
  void *data = nullptr;
  std::size_t bytes = 0;
  const char *what = "";  // for fault texts: "argument", "result", "scratch"
};

// Storage the host moved values away from, or a released scratch block: a
// malloc block, or the values of a result held in place (then `held` owns
// `data`).
struct Grave {
  void *data = nullptr;
  std::size_t bytes = 0;
  const char *what = "";
  std::vector<double> held;
};

// A matrix's values as the module sees them during one call. They sit in a
// malloc block of exactly `count` values, or, for a call in place (a host
// that trusts the module: no fills, no relocation), where a caller of
// host_call has them: the argument in the caller's matrix (`borrowed`), the
// result in `held`, which host_call hands over instead of copying it.
struct Storage {
  double *values = nullptr;  // null: no storage (argument without data, no result yet)
  std::size_t count = 0;
  int32_t rows = 0;
  int32_t cols = 0;
  bool borrowed = false;     // the caller's argument: neither freed nor buried
  std::vector<double> held;  // the result in place: values == held.data()
};

struct HostState {
  Host *host = nullptr;
  keli_main_fn main = nullptr;

  // What the module reads: the context and the records it points to.
  intptr_t context[KELI_CTX_WORDS] = {};
  intptr_t directory[KELI_SERVICE_GROUPS] = {};
  intptr_t matrix_table[kTableWords] = {};  // group 138
  intptr_t system_table[kTableWords] = {};  // group 30
  intptr_t other_table[kTableWords] = {};   // every other group
  alignas(8) unsigned char host_record[kHostRecordBytes] = {};
  intptr_t allocator[2] = {};  // routine, then this HostState

  std::vector<Block> registration_blocks;  // from the host allocator, until host_close

  // The call in progress.
  bool in_call = false;
  int32_t argument_reference = 1;  // its address goes to the entry
  int32_t argument_type = -1;
  int argument_fetches = 0;  // host_get_argument calls so far
  bool in_place = false;     // the call's matrices stay where the caller has them
  std::vector<double> spare_values;  // the caller's previous result, whose storage
                                     // a result in place takes over
  Storage argument;
  Storage result;
  bool has_result = false;
  std::vector<Block> scratch;  // live host_alloc blocks
  std::vector<Grave> graves;   // poisoned until the end of the call
};

// services.cpp: the context, its tables and the allocator.
void build_host_context(HostState &state);
void register_state(HostState &state);
void unregister_state(HostState &state);
void record_fault(HostState &state, const std::string &text);  // never throws
// Calls mcn_main with this state's context and returns what it returned.
const void *hand_context(HostState &state);
// The module keeps one context per loaded library; makes it this state's,
// calling mcn_main again only when another state took it over.
void claim_module_context(HostState &state);
void release_module_context(HostState &state);

// storage.cpp: matrix values, relocation, graves and scratch.
[[nodiscard]] bool store_argument(HostState &state, const Matrix &argument);
[[nodiscard]] double *create_result_storage(HostState &state, int64_t rows, int64_t cols);
// The call's result into *result: handed over when held in place, else copied.
void hand_over_result(HostState &state, Matrix *result);
void relocate(HostState &state, Storage &storage, const char *what);
[[nodiscard]] void *allocate_scratch(HostState &state, int64_t bytes);
// 0 freed; otherwise the fault text is written to *why.
[[nodiscard]] bool release_scratch(HostState &state, void *block, std::string *why);
// Buries a malloc block, or the values `held` owns when it is not empty.
void bury(HostState &state, void *data, std::size_t bytes, const char *what,
          std::vector<double> held = {});
// Buries a matrix's storage (a borrowed argument is only let go of) and
// leaves `storage` without values.
void bury_storage(HostState &state, Storage &storage, const char *what);
// End of a call: checks graves, frees scratch still live; returns the number freed.
int finish_call(HostState &state);
void free_registration_blocks(HostState &state);
void fill_pattern(void *data, std::size_t bytes, uint64_t pattern);
[[nodiscard]] bool pattern_intact(const void *data, std::size_t bytes, uint64_t pattern);

}  // namespace refhost

// The reference host: a small library that plays the interpreter for a kelifft
// module. On the host core (hostcore/host_core.h), which loads the module by
// path, hands mcn_main the host context, follows the image-information block
// to module_query, fetches the definition and entry tables, serves every
// service and calls "FFT" and "IFFT" through the entry table exactly as an
// interpreter would. What the reference host adds is its storage: poison
// fills, relocation, graves, fault injection, and books of every service call.
//
// Used by the tests (through the real libkelifft.so, loaded by dlopen) and by
// the command-line host kelhost.
//
// Load, call and close on one thread. The module keeps one host context per
// loaded library; two Hosts may load the same library, and each host_call
// first hands the module its own context again when the other took it over.
//
// Ownership: a Host owns the module handle, the registration tables the
// module allocated from it, the argument and result matrices and every
// scratch block still live. host_close releases all of them.
//
// The host context points into the Host (its use marks) and into storage the
// Host owns, so a Host must stay where it is between host_open and
// host_close: it cannot be copied, and must not be moved while open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/host_core.h"
#include "refhost/messages.h"  // describe_status, describe_message

namespace refhost {

// A matrix as the host holds it: rows x cols doubles, stored row after row.
struct Matrix {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t type = -1;      // negative: a numeric matrix of doubles
  bool has_data = true;   // false: host_get_argument delivers a null data pointer
  std::vector<double> values;
};

// Bit patterns the host fills memory with, so that a value the module should
// not see shows as a quiet NaN of a known payload.
constexpr uint64_t kStalePoison = 0x7FF8DEADDEADDEADull;    // storage moved away
constexpr uint64_t kUnfilledResult = 0x7FF8FEEDFEEDFEEDull; // result never written
constexpr uint64_t kFreshScratch = 0x7FF8CAFECAFECAFEull;   // host_alloc block
using hostcore::kAllocatorFill;  // every byte of an allocator block

// What the core reads from the module and writes down for the host.
using hostcore::Allocation;
using hostcore::FunctionInfo;
using hostcore::Message;
using hostcore::ModuleInfo;
using hostcore::ServiceCall;

// Fault injection: each flag makes one service fail the way a real
// interpreter's can. The host never changes them: they hold from the moment
// they are set (null_allocator also for host_open and direct queries) until
// the caller clears them. host_fatal always returns.
struct Faults {
  bool refuse_argument = false;     // host_check_argument returns 1
  bool fail_create_result = false;  // host_create_result returns null
  bool fail_alloc = false;          // host_alloc stores null
  bool null_allocator = false;      // the host allocator returns null
  bool null_refetch = false;        // host_get_argument delivers no data after its first call
  bool null_result_data = false;    // host_result_data returns null
  // Relocation: every host_create_result and host_alloc moves the argument's
  // values (host_alloc the result's too) to fresh storage and poisons the old
  // storage, so a read or write through a stale pointer shows.
  bool relocate = false;
};

struct HostState;  // the matrices, scratch blocks and graves of the call: the host's Storage

// The host core (hostcore/host_core.h) loads the module, keeps the context
// and serves it; what the Host adds is its Storage and its books. From the
// core: error_value (the host record's error value, byte 368, written there
// by host_open and by every host_call), argument_reference, library, image,
// query, definitions, entries, info, allocator_calls, allocations,
// faults_seen and use_marks.
struct Host : hostcore::Core {
  Host() = default;
  ~Host();  // host_close

  Faults faults;
  std::FILE *trace = nullptr;   // when set, every service call is printed as it happens
  // Fills for tests: every result block starts as kUnfilledResult, every
  // scratch block as kFreshScratch, and a released scratch block stays
  // poisoned until the end of the call (a double free or a write after the
  // free shows). Off, scratch blocks come from a pool that keeps their pages
  // between calls (hostcore/block_pool.h), and unless faults.relocate is set
  // the matrices stay in place, as an interpreter keeps its own: the module
  // reads the argument in the caller's Matrix and writes the result into the
  // vector that host_call then hands over, made in the storage of what
  // *result held before. What a host that trusts the module does (kelhost).
  bool poison = true;
  // Largest matrix or scratch block the host hands out, in bytes; beyond it
  // host_create_result returns null and host_alloc stores null.
  int64_t max_block_bytes = int64_t{1} << 31;

  // Books, kept across calls; host_reset_books clears them.
  std::vector<ServiceCall> calls;   // every service call, in order
  std::vector<Message> messages;    // host_note / host_fatal, in order
  std::vector<int32_t> scratch_sizes;  // byte count of every host_alloc
  int live_scratch = 0;             // blocks handed out and not yet freed
  // Scratch blocks the module left live when an entry returned. host_call
  // frees them itself; after status 0 each one is also a fault.
  int unreleased_scratch = 0;
  // faults_seen (the core's) holds, besides the core's own sentences, the
  // Host's: "double free: ...", "unknown block: ...", "write through a stale
  // pointer: ...", "scratch block not released: ...".

  HostState *store = nullptr;  // non-null while open
};

// Loads the module at path (dlopen), calls mcn_main, checks the key text and
// magic word, follows module table -> control block -> module_query, fetches
// the definition and entry tables, reads ModuleInfo. Returns 0, or nonzero
// with a sentence in *error ("... is not a kelifft module: ...").
[[nodiscard]] int host_open(Host &host, const std::string &path, std::string *error);

// Unloads the module and frees everything the host owns. Safe to call twice.
// Keeps the books (calls, messages, faults_seen ...) and the fault flags.
void host_close(Host &host);

// Calls the built-in `name` ("FFT" or "IFFT") with one argument. Returns 0
// when the entry ran: its status code goes to *status, and *result receives
// the result matrix when one was created (filled on status 0), else is left
// empty. Returns 1 with a sentence in *error, and calls nothing, when no
// module is loaded, no function of that name is registered, or the argument
// holds fewer than rows x cols values. The host's own failures and the
// module's statuses never share one number.
// At the end of the call the host checks its books: poisoned storage must be
// intact, and scratch blocks still live are freed (a fault after status 0).
[[nodiscard]] int host_call(Host &host, std::string_view name, const Matrix &argument,
                            Matrix *result, int32_t *status, std::string *error);

// Clears calls, messages, scratch_sizes, faults_seen, unreleased_scratch and
// the use marks. allocator_calls and allocations keep counting until the next
// host_open, which starts with fresh books.
void host_reset_books(Host &host);

// One line for a service call: "138/15 host_get_argument(...) -> ...".
std::string format_service_call(const ServiceCall &call);

// True when this library was built with AddressSanitizer: then a read or
// write through a stale pointer stops the process with a sanitizer report
// ("use-after-poison") instead of yielding kStalePoison or a fault afterwards.
bool stale_access_traps();

}  // namespace refhost

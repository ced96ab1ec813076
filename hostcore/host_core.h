// The host core: what every kelifft host does the same way, whatever it
// plays for the module (the reference host of the tests and kelhost, the
// Octave package, a Python one).
//
// It loads a module by path (dlopen, mcn_main, the image-information block,
// the module table, the control block, module_query and the two
// registration tables), keeps the host context with its service tables, the
// host record and the host allocator, serves every service the module calls
// (checking the table, the group and service number, the argument reference,
// the result number, the addresses it is handed) and runs one entry at a
// time. What differs between hosts -- where the argument's values are, where
// a result and a scratch block live, what is written down about each service
// call -- is the Storage the host supplies.
//
// One thread: load, call and close on the thread that opened the Core, and
// one call at a time. The module keeps one host context per loaded library,
// so core_call first hands the module this Core's context again when
// another Core on the same library took it over meanwhile.
//
// A Core holds the context that the module points into: it cannot be copied,
// and must not be moved while open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_abi.h"

namespace hostcore {

// Every byte of a registration table starts as this fill, so that a module
// reading an entry it never wrote reads a pattern a test can recognise.
constexpr unsigned char kAllocatorFill = 0xA5;

// What the module tells its host about itself, read from its records.
struct FunctionInfo {
  std::string name;
  int arguments = 0;
  int results = 0;
};
struct ModuleInfo {
  std::string short_release;
  std::string full_release;
  std::string build_date;     // "Mmm dd yyyy"
  std::string notice;
  std::string module_name;    // the 8 bytes of the control block, as they are
  std::string version_text;   // "001"
  std::vector<FunctionInfo> functions;
};

// One call of a host service, as the module made it.
struct ServiceCall {
  int32_t group = 0;
  int32_t service = 0;
  intptr_t args[5] = {};  // w1 .. w5 as the stub passed them
  intptr_t result = 0;    // what the routine returned
};

// A message the module raised through host_note or host_fatal.
struct Message {
  int32_t service = 0;  // KELI_SERVICE_NOTE or KELI_SERVICE_FATAL
  int32_t code_a = 0;
  int32_t code_b = 0;
};

// One call of the host allocator (the registration tables).
struct Allocation {
  int32_t byte_count = 0;
  int32_t flags = 0;
  const void *block = nullptr;  // null when refused; the Core's until core_close
};

// The argument of the call in progress as host_get_argument delivers it.
struct Argument {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t type = -1;               // negative: a numeric matrix of doubles
  const double *values = nullptr;  // null: an argument without a value
};

// The part each host supplies: the storage of the call's matrices and
// scratch blocks, and its books. The core calls these only while an entry
// runs (grant_table: while core_open registers the module), after it has
// checked what the module handed the service; none may throw.
class Storage {
 public:
  // host_get_argument. `fetch` counts this call's fetches from 0.
  virtual Argument argument(int fetch) noexcept = 0;
  // host_check_argument: 0 lets the module read the argument, nonzero refuses it.
  virtual int32_t check_argument() noexcept { return 0; }
  // host_create_result for result 1: storage for rows x cols doubles, row
  // after row, or null when there is none (the module then fails with its
  // memory status). The core has checked rows and cols are not negative.
  // Asked a second time in one call (a fault the core has recorded), the
  // new storage replaces the first.
  virtual double *create_result(int32_t rows, int32_t cols) noexcept = 0;
  // host_result_data for result 1, once created: where its values are now.
  virtual double *result_data() noexcept = 0;
  // host_alloc: a block of `bytes` (> 0) aligned to KELI_SCRATCH_ALIGNMENT
  // from 4096 bytes on, or null.
  virtual void *allocate_scratch(int64_t bytes) noexcept = 0;
  // host_free of a block: true when it was this call's and is now released;
  // false with the fault's sentence in *why ("double free: ...", "unknown block: ...").
  virtual bool release_scratch(void *block, std::string *why) noexcept = 0;
  // The host allocator's answer for a registration table of `bytes`: false refuses it.
  virtual bool grant_table(int32_t bytes) noexcept { return bytes > 0; }
  // Books: every service call once its routine has run, every message.
  virtual void served(const ServiceCall &) noexcept {}
  virtual void message(const Message &) noexcept {}

 protected:
  ~Storage() = default;
};

struct CoreState;  // the context, its tables and the call in progress

struct Core {
  Core() = default;
  Core(const Core &) = delete;
  Core &operator=(const Core &) = delete;
  ~Core();  // core_close

  // Set before core_open; must outlive the Core's open time. The services
  // use the storage core_open found here until core_close.
  Storage *storage = nullptr;
  double error_value = 0.0;        // the host record's error value, written by
                                   // core_open and at every core_call
  int32_t argument_reference = 1;  // the int whose address the entry is handed

  // Filled by core_open.
  void *library = nullptr;                     // dlopen handle
  const unsigned char *image = nullptr;        // image-information block
  keli_query_fn query = nullptr;               // module_query from the control block
  const unsigned char *definitions = nullptr;  // definition table (kind 1)
  const unsigned char *entries = nullptr;      // entry table (kind 2)
  ModuleInfo info;
  int allocator_calls = 0;               // calls of the host allocator since core_open
  std::vector<Allocation> allocations;   // every one of them, in order

  // Misbehaviour of the module, one sentence each, starting with what it is
  // ("unknown argument reference: ...", "allocator flags: ...", "wrong
  // service table: ...", "wrong service number: ...", "wrong allocator:
  // ...", "service outside a call: ...", "unknown result: ...", "result
  // created twice: ...", "null address: ...", "unknown block: ...",
  // "unexpected service: ...", "host out of memory: ...", or what
  // Storage::release_scratch said, or what the host records itself through
  // record_fault). Kept until the host clears it.
  std::vector<std::string> faults_seen;
  // The module's use marks: host context word 1 points here.
  unsigned char use_marks[KELI_SERVICE_GROUPS] = {};

  CoreState *state = nullptr;  // non-null while open
};

// Loads the module at path and registers it (see above). Returns 0, or
// nonzero with a sentence in *error ("<path> is not a kelifft module: ...",
// "<path> could not register its functions: ..."); then nothing stays open.
[[nodiscard]] int core_open(Core &core, const std::string &path, std::string *error);

// Unloads the module and frees what the core holds. Safe to call twice.
// Keeps faults_seen, allocator_calls and allocations.
void core_close(Core &core);

// The number the module registered `name` under (1, 2, ...), or 0.
[[nodiscard]] int core_function(const Core &core, std::string_view name);

// Runs entry number `function` once, with the argument the storage
// delivers. Returns 0 when the entry ran, with its status in *status;
// returns 1 with a sentence in *error, and runs nothing, when no module is
// open, a call is in progress, or the entry table holds no entry there.
// The storage's blocks still live after the return are the host's to settle.
[[nodiscard]] int core_call(Core &core, int function, int32_t *status, std::string *error);

// True after core_call while the result was created (host_create_result
// returned storage) in the last call.
[[nodiscard]] bool core_result_created(const Core &core);

// Sets every use mark back to 0.
void clear_use_marks(Core &core) noexcept;

// Appends a misbehaviour sentence to faults_seen; never throws.
void record_fault(Core &core, std::string text) noexcept;

}  // namespace hostcore

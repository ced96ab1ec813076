// The module inside Octave: loading, the host context, the eight services and
// one call. See mex_host.h for what the host promises.
//
// Glossary: the *session* is the loaded module with its context and tables,
// alive from module_load to module_unload; the *call* is what one entry of
// the module uses between module_call's start and its end.
#include "octave/mex_host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_abi.h"
#include "refhost/record_io.h"

namespace kelioct {

namespace {

using refhost::field_text;
using refhost::read_pointer;
using refhost::read_u32;
using refhost::read_word;
using refhost::write_word;

// Type codes the host gives an argument: negative for the one numeric class,
// zero or more for every class the module must refuse.
enum ArgumentType : int32_t {
  kRealDouble = -1,
  kComplexDouble = 1,
  kSingle = 2,
  kInteger = 3,
  kLogical = 4,
  kChar = 5,
  kSparse = 6,
  kCell = 7,
  kStruct = 8,
  kOtherClass = 9,  // function handles, objects
};

constexpr int kMaxFunctions = 64;        // bound on a definition table's count
constexpr int kMaxTables = 16;           // registration blocks the session keeps
constexpr int kMaxScratch = 4;           // scratch blocks one call may hold
constexpr int kHostRecordBytes = KELI_HOST_ERROR_VALUE + sizeof(double);  // up to the error value
constexpr double kHostErrorValue = 0.0;  // what guarded_pow returns with an error

struct Block {
  void *data = nullptr;
  std::size_t bytes = 0;
  void *allocated = nullptr;  // a scratch block's malloc block, for std::free
};

// A scratch block of `bytes`, started on a cache line within a malloc block
// a line longer (posix_memalign would do, but it let Octave's address space
// grow by a third of a block per call that left its block behind). Null data
// when there is no memory.
Block aligned_block(std::size_t bytes) {
  constexpr std::size_t kLine = KELI_SCRATCH_ALIGNMENT;
  void *allocated = std::malloc(bytes + kLine - 1);
  if (allocated == nullptr) return Block{};
  const uintptr_t start = (reinterpret_cast<uintptr_t>(allocated) + kLine - 1) & ~(kLine - 1);
  return Block{reinterpret_cast<void *>(start), bytes, allocated};
}

struct Session {
  void *library = nullptr;
  keli_main_fn main = nullptr;
  keli_query_fn query = nullptr;
  const unsigned char *definitions = nullptr;  // first function-definition record
  uint32_t count = 0;
  const unsigned char *entries = nullptr;      // entry table

  intptr_t context[KELI_CTX_WORDS] = {};
  intptr_t directory[KELI_SERVICE_GROUPS] = {};
  intptr_t matrix_table[KELI_SERVICE_TABLE_WORDS] = {};  // group 138
  intptr_t system_table[KELI_SERVICE_TABLE_WORDS] = {};  // group 30
  intptr_t other_table[KELI_SERVICE_TABLE_WORDS] = {};   // every other group
  unsigned char use_marks[KELI_SERVICE_GROUPS] = {};
  alignas(8) unsigned char host_record[kHostRecordBytes] = {};
  intptr_t allocator[1] = {};

  Block tables[kMaxTables];  // registration blocks, until module_unload
  int table_count = 0;
  bool fatal_raised = false;  // host_fatal during registration
};

struct Call {
  bool active = false;
  int32_t reference = 1;  // the argument reference handed to the entry
  int32_t rows = 0, cols = 0, type = 0;
  bool oversized = false;        // a dimension beyond 32 bits: refused
  const double *data = nullptr;  // what host_get_argument delivers
  double *row_order_argument = nullptr;  // malloc copy of a matrix argument

  bool has_result = false;
  int32_t result_rows = 0, result_cols = 0;
  mxArray *result = nullptr;       // the output matrix
  double *row_order_result = nullptr;  // malloc buffer for a matrix result
  double *result_values = nullptr;     // what host_result_data delivers

  Block scratch[kMaxScratch];
  int scratch_count = 0;
  CallOutcome *outcome = nullptr;
};

Session g_session;
bool g_loaded = false;
Call g_call;
double g_no_values = 0.0;  // the data pointer of a non-numeric argument with values

// The first misbehaviour of the module wins; later ones add nothing.
void record_fault(const char *text) {
  if (g_call.outcome == nullptr || !g_call.outcome->fault.empty()) return;
  try {
    g_call.outcome->fault = text;
  } catch (...) {
  }
}

// A service is served only while an entry runs; outside a call there is no
// argument or result to serve.
bool in_call() { return g_call.active; }

bool known_reference(intptr_t reference) {
  if (reference == g_call.reference) return true;
  record_fault("the module named an argument the call does not have");
  return false;
}

void store_int(intptr_t address, int32_t value) {
  if (address != 0) std::memcpy(reinterpret_cast<void *>(address), &value, sizeof value);
}

// ---------------------------------------------------------------- services
// Each routine has the signature of keli_host_routine; none lets anything
// escape into the module's frames.

intptr_t serve_host_get_argument(int32_t, int32_t, void *const *, intptr_t w1, intptr_t w2,
                                 intptr_t w3, intptr_t w4, intptr_t w5) noexcept {
  if (!in_call()) return 0;
  const bool known = known_reference(w1);
  if (w2 == 0 || w3 == 0 || w4 == 0 || w5 == 0) {
    record_fault("the module gave host_get_argument no place for a value");
  }
  store_int(w2, known ? g_call.rows : 0);
  store_int(w3, known ? g_call.cols : 0);
  store_int(w4, known ? g_call.type : 0);
  if (w5 != 0) write_word(reinterpret_cast<void *>(w5), known ? reinterpret_cast<intptr_t>(g_call.data) : 0);
  return 0;
}

intptr_t serve_host_check_argument(int32_t, int32_t, void *const *, intptr_t w1, intptr_t,
                                   intptr_t, intptr_t, intptr_t) noexcept {
  if (!in_call()) return 0;
  if (!known_reference(w1)) return 1;
  return g_call.oversized ? 1 : 0;  // counts that do not fit the module's ints
}

intptr_t serve_host_create_result(int32_t, int32_t, void *const *, intptr_t w1, intptr_t w2,
                                  intptr_t w3, intptr_t, intptr_t) noexcept {
  if (!in_call()) return 0;
  const int32_t number = static_cast<int32_t>(w1);
  const int32_t rows = static_cast<int32_t>(w2);
  const int32_t cols = static_cast<int32_t>(w3);
  if (number != 1 || g_call.has_result) {
    record_fault(number != 1 ? "the module asked for a result other than its one result"
                             : "the module created its result twice");
    return 0;
  }
  if (rows < 0 || cols < 0) return 0;
  if (rows > 1 && cols > 1) {
    // Filled row after row by the module, transposed into the output later.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    auto *buffer = static_cast<double *>(std::malloc(count * sizeof(double)));
    if (buffer == nullptr) return 0;
    g_call.row_order_result = buffer;
    g_call.result_values = buffer;
  } else {
    mxArray *matrix = nullptr;
    try {
      matrix = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    } catch (...) {
      matrix = nullptr;  // out of memory in Octave: the module reports status 1
    }
    if (matrix == nullptr) return 0;
    g_call.result = matrix;
    g_call.result_values = mxGetPr(matrix);
  }
  g_call.has_result = true;
  g_call.result_rows = rows;
  g_call.result_cols = cols;
  // A result of no values still needs an address the module takes as "created".
  if (g_call.result_values == nullptr) g_call.result_values = &g_no_values;
  return reinterpret_cast<intptr_t>(g_call.result_values);
}

intptr_t serve_host_result_data(int32_t, int32_t, void *const *, intptr_t w1, intptr_t,
                                intptr_t, intptr_t, intptr_t) noexcept {
  if (!in_call()) return 0;
  if (w1 != 1 || !g_call.has_result) {
    record_fault("the module asked for the values of a result it had not created");
    return 0;
  }
  return reinterpret_cast<intptr_t>(g_call.result_values);
}

intptr_t serve_host_alloc(int32_t, int32_t, void *const *, intptr_t w1, intptr_t w2, intptr_t,
                          intptr_t, intptr_t) noexcept {
  if (!in_call()) return 0;
  if (w1 == 0) {
    record_fault("the module gave host_alloc no pointer variable");
    return 0;
  }
  const int32_t bytes = static_cast<int32_t>(w2);
  void *block = nullptr;
  if (bytes > 0 && g_call.scratch_count < kMaxScratch) {
    const Block made = aligned_block(static_cast<std::size_t>(bytes));
    block = made.data;
    if (block != nullptr) g_call.scratch[g_call.scratch_count++] = made;
  }
  write_word(reinterpret_cast<void *>(w1), reinterpret_cast<intptr_t>(block));
  return 0;
}

intptr_t serve_host_free(int32_t, int32_t, void *const *, intptr_t w1, intptr_t, intptr_t,
                         intptr_t, intptr_t) noexcept {
  if (!in_call()) return 0;
  if (w1 == 0) {
    record_fault("the module gave host_free no pointer variable");
    return 0;
  }
  void *variable = reinterpret_cast<void *>(w1);
  void *block = reinterpret_cast<void *>(read_word(static_cast<const unsigned char *>(variable), 0));
  for (int i = 0; i < g_call.scratch_count; ++i) {
    if (g_call.scratch[i].data != block) continue;
    std::free(g_call.scratch[i].allocated);
    g_call.scratch[i] = g_call.scratch[--g_call.scratch_count];
    write_word(variable, 0);
    return 0;
  }
  record_fault("the module freed a block that host_alloc had not handed out (or freed it twice)");
  return 0;
}

intptr_t serve_host_note(int32_t, int32_t, void *const *, intptr_t w1, intptr_t w2, intptr_t,
                         intptr_t, intptr_t) noexcept {
  CallOutcome *outcome = g_call.outcome;
  if (!g_call.active || outcome == nullptr) return 0;
  if (outcome->message_count < 4) {
    outcome->messages[outcome->message_count][0] = static_cast<int32_t>(w1);
    outcome->messages[outcome->message_count][1] = static_cast<int32_t>(w2);
    ++outcome->message_count;
  }
  return 0;
}

// Raised by the registration when a table cannot be allocated. Octave is not
// abandoned here: the service returns, the query yields null and the loader
// reports it.
intptr_t serve_host_fatal(int32_t, int32_t, void *const *, intptr_t, intptr_t, intptr_t,
                          intptr_t, intptr_t) noexcept {
  g_session.fatal_raised = true;
  record_fault("the module raised a fatal error");
  return 0;
}

intptr_t serve_unexpected(int32_t, int32_t, void *const *, intptr_t, intptr_t, intptr_t,
                          intptr_t, intptr_t) noexcept {
  record_fault("the module called a host service this host does not offer");
  return 0;
}

// The host allocator: registration tables, kept until module_unload.
void *allocate_table(void *allocator, int32_t byte_count, int32_t flags) noexcept {
  (void)flags;
  if (allocator != g_session.allocator || byte_count <= 0) return nullptr;
  if (g_session.table_count == kMaxTables) return nullptr;
  void *block = std::malloc(static_cast<std::size_t>(byte_count));
  if (block == nullptr) return nullptr;
  g_session.tables[g_session.table_count++] = Block{block, static_cast<std::size_t>(byte_count)};
  return block;
}

intptr_t *table_of_group(int32_t group) {
  if (group == KELI_GROUP_MATRIX) return g_session.matrix_table;
  if (group == KELI_GROUP_SYSTEM) return g_session.system_table;
  return g_session.other_table;
}

void build_context() {
  Session &s = g_session;
  const keli_host_routine unexpected = &serve_unexpected;
  for (intptr_t *table : {s.matrix_table, s.system_table, s.other_table})
    for (int i = 0; i < KELI_SERVICE_TABLE_WORDS; ++i) table[i] = reinterpret_cast<intptr_t>(unexpected);
#define KELIOCT_SERVICE(name, id, group, service, arguments, result)                  \
  {                                                            \
    const keli_host_routine routine = &serve_##name;           \
    table_of_group(group)[service] = reinterpret_cast<intptr_t>(routine); \
  }
  KELI_HOST_STUBS(KELIOCT_SERVICE)
#undef KELIOCT_SERVICE
  for (int group = 0; group < KELI_SERVICE_GROUPS; ++group)
    s.directory[group] = reinterpret_cast<intptr_t>(table_of_group(group));

  const double error_value = kHostErrorValue;
  std::memcpy(s.host_record + KELI_HOST_ERROR_VALUE, &error_value, sizeof error_value);
  const keli_allocate_fn allocate = &allocate_table;
  s.allocator[0] = reinterpret_cast<intptr_t>(allocate);

  s.context[KELI_CTX_SERVICE_DIRECTORY] = reinterpret_cast<intptr_t>(s.directory);
  s.context[KELI_CTX_USE_MARKS] = reinterpret_cast<intptr_t>(s.use_marks);
  s.context[KELI_CTX_HOST_RECORD] = reinterpret_cast<intptr_t>(s.host_record);
  s.context[KELI_CTX_ALLOCATOR] = reinterpret_cast<intptr_t>(s.allocator);
}

// The registration block that starts at table, or null.
const Block *table_block(const void *table) {
  for (int i = 0; i < g_session.table_count; ++i)
    if (g_session.tables[i].data == table) return &g_session.tables[i];
  return nullptr;
}

// "" when a table module_query returned is one of ours and holds `needed` bytes.
std::string check_table(const void *table, std::size_t needed, const char *what) {
  if (table == nullptr) {
    return std::string("it returned no ") + what +
           (g_session.fatal_raised ? " (it raised a fatal error: no memory for its tables)" : "");
  }
  const Block *block = table_block(table);
  if (block == nullptr) return std::string("its ") + what + " did not come from the host allocator";
  if (block->bytes < needed) return std::string("its ") + what + " is too small";
  return "";
}

// Walks the records from the image-information block to the two tables.
std::string register_module(const std::string &path) {
  Session &s = g_session;
  const std::string not_module = path + " is not a kelifft module: ";
  const auto *image = static_cast<const unsigned char *>(s.main(s.context, 0));
  if (image == nullptr) return not_module + KELI_MAIN_SYMBOL " returned no image-information block";
  static const char kKey[KELI_IIB_KEY_SIZE] = KELI_KEY_TEXT "\0";  // the array adds the second NUL
  if (std::memcmp(image + KELI_IIB_KEY, kKey, KELI_IIB_KEY_SIZE) != 0)
    return not_module + "its image-information block does not begin with " KELI_KEY_TEXT;
  if (read_u32(image, KELI_IIB_MAGIC) != KELI_MAGIC) return not_module + "its magic word is wrong";
  const unsigned char *module_table = read_pointer(image, KELI_IIB_MODULE_TABLE);
  if (module_table == nullptr) return not_module + "it has no module table";
  const unsigned char *control = read_pointer(module_table, 0);
  if (control == nullptr) return not_module + "its module table holds no control block";
  s.query = reinterpret_cast<keli_query_fn>(read_word(control, KELI_MCB_QUERY));
  if (s.query == nullptr) return not_module + "its control block has no module_query";

  const std::string cannot_register = path + " could not register its functions: ";
  const auto *definitions = static_cast<const unsigned char *>(s.query(KELI_QUERY_DEFINITIONS));
  std::string why = check_table(definitions, KELI_DEFTAB_SIZE, "definition table");
  if (!why.empty()) return cannot_register + why;
  s.count = read_u32(definitions, KELI_DEFTAB_COUNT);
  s.definitions = read_pointer(definitions, KELI_DEFTAB_FIRST);
  if (s.count > static_cast<uint32_t>(kMaxFunctions) || (s.definitions == nullptr && s.count != 0))
    return cannot_register + "its definition table is malformed";
  const auto *entries = static_cast<const unsigned char *>(s.query(KELI_QUERY_ENTRIES));
  why = check_table(entries, (s.count + 1) * static_cast<std::size_t>(KELI_WORD), "entry table");
  if (!why.empty()) return cannot_register + why;
  s.entries = entries;
  return "";
}

void free_call() {
  for (int i = 0; i < g_call.scratch_count; ++i) std::free(g_call.scratch[i].allocated);
  std::free(g_call.row_order_argument);
  std::free(g_call.row_order_result);
  if (g_call.result != nullptr) mxDestroyArray(g_call.result);
  g_call = Call{};
}

int32_t type_of(const mxArray *argument) {
  if (mxIsSparse(argument)) return kSparse;
  if (mxIsDouble(argument)) return mxIsComplex(argument) ? kComplexDouble : kRealDouble;
  if (mxIsSingle(argument)) return kSingle;
  if (mxIsInt8(argument) || mxIsInt16(argument) || mxIsInt32(argument) || mxIsInt64(argument) ||
      mxIsUint8(argument) || mxIsUint16(argument) || mxIsUint32(argument) || mxIsUint64(argument))
    return kInteger;
  if (mxIsLogical(argument)) return kLogical;
  if (mxIsChar(argument)) return kChar;
  if (mxIsCell(argument)) return kCell;
  if (mxIsStruct(argument)) return kStruct;
  return kOtherClass;
}

// Fills g_call's view of the argument; false when its row-order copy
// cannot be made.
bool prepare_argument(const mxArray *argument) {
  const std::size_t rows = mxGetM(argument);
  const std::size_t cols = mxGetN(argument);
  g_call.oversized = rows > INT32_MAX || cols > INT32_MAX;
  g_call.rows = static_cast<int32_t>(rows > INT32_MAX ? INT32_MAX : rows);
  g_call.cols = static_cast<int32_t>(cols > INT32_MAX ? INT32_MAX : cols);
  g_call.type = type_of(argument);
  if (mxIsEmpty(argument)) {
    g_call.data = nullptr;  // an argument without a value
  } else if (g_call.type != kRealDouble) {
    g_call.data = &g_no_values;  // has values, none the module may read
  } else if (rows > 1 && cols > 1) {
    auto *copy = static_cast<double *>(std::malloc(rows * cols * sizeof(double)));
    if (copy == nullptr) return false;
    const double *in = mxGetPr(argument);
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < cols; ++c) copy[r * cols + c] = in[c * rows + r];
    g_call.row_order_argument = copy;
    g_call.data = copy;
  } else {
    g_call.data = mxGetPr(argument);
  }
  return true;
}

// After the entry returned: on a clean success, hands the result to the
// outcome (a row-order result transposed into a fresh output matrix).
void finish_result(CallOutcome *outcome) {
  if (outcome->status != KELI_STATUS_OK || !outcome->fault.empty()) return;
  if (!g_call.has_result) {
    outcome->fault = "the module reported success without creating its result";
    return;
  }
  if (g_call.row_order_result == nullptr) {
    outcome->result = g_call.result;
    g_call.result = nullptr;  // handed over: free_call leaves it alone
    return;
  }
  const std::size_t rows = static_cast<std::size_t>(g_call.result_rows);
  const std::size_t cols = static_cast<std::size_t>(g_call.result_cols);
  mxArray *matrix = mxCreateDoubleMatrix(rows, cols, mxREAL);
  double *out = mxGetPr(matrix);
  const double *in = g_call.row_order_result;
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) out[c * rows + r] = in[r * cols + c];
  outcome->result = matrix;
}

}  // namespace

int module_load(const std::string &path, std::string *error) {
  if (g_loaded) return 0;
  module_unload();
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char *why = dlerror();
    *error = "cannot load the kelifft module " + path + ": " + (why != nullptr ? why : "dlopen failed");
    return 1;
  }
  g_session.library = library;
  g_session.main = reinterpret_cast<keli_main_fn>(dlsym(library, KELI_MAIN_SYMBOL));
  if (g_session.main == nullptr) {
    *error = path + " is not a kelifft module: it has no " KELI_MAIN_SYMBOL;
    module_unload();
    return 1;
  }
  build_context();
  const std::string why = register_module(path);
  if (!why.empty()) {
    *error = why;
    module_unload();
    return 1;
  }
  g_loaded = true;
  return 0;
}

void module_unload() {
  if (g_call.active) free_call();
  for (int i = 0; i < g_session.table_count; ++i) std::free(g_session.tables[i].data);
  if (g_session.library != nullptr) dlclose(g_session.library);
  g_session = Session{};
  g_loaded = false;
}

int module_function(const std::string &name) {
  if (!g_loaded) return 0;
  for (uint32_t i = 0; i < g_session.count; ++i) {
    const unsigned char *record = g_session.definitions + i * KELI_DEF_SIZE;
    if (field_text(record, KELI_DEF_NAME, KELI_DEF_NAME_SIZE) == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

void module_call(int function, const mxArray *argument, CallOutcome *outcome) {
  *outcome = CallOutcome{};
  const auto entry =
      reinterpret_cast<keli_entry_fn>(read_word(g_session.entries, function * KELI_WORD));
  if (entry == nullptr) {
    outcome->fault = "the module registered no entry for this function";
    return;
  }
  g_call = Call{};
  g_call.outcome = outcome;
  if (!prepare_argument(argument)) {
    outcome->no_argument_memory = true;
    free_call();
    return;
  }
  g_call.active = true;
  const int32_t reference = g_call.reference;
  outcome->status = entry(&reference);
  g_call.active = false;

  try {
    finish_result(outcome);
  } catch (...) {
    free_call();  // Octave could not make the output matrix: nothing left behind
    throw;
  }
  free_call();
}

}  // namespace kelioct

// The fake module (see fake_module.h). Its records are rebuilt by
// fake_configure, so one library serves every loading case.
#include "tests/support/fake_module.h"

#include <cstring>

#include "host/host_abi.h"

// Gives the control functions and mcn_main C linkage and default visibility, so that dlsym on the
// library's handle finds them under their plain names.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The current setup. fake_configure replaces it whole, and build_records, build_table,
// module_query and pair_function read it each time they run.
fake::Config g_config;
// Set by mcn_main. Every stub, build_table and kErrorValue reads words from it through
// context_word, so mcn_main must have run before any entry or query is called.
void *g_context = nullptr;

// The records live in static storage and are rebuilt in place. g_image points to g_module_table,
// whose first word points to g_control, whose query word points to module_query.
unsigned char g_image[KELI_IIB_SIZE];
unsigned char g_module_table[KELI_MODULE_TABLE_SIZE];
unsigned char g_control[KELI_MCB_SIZE];
unsigned char g_definitions[2 * KELI_DEF_SIZE];
unsigned char g_static_table[KELI_DEFTAB_SIZE];
const char g_notice[] = "fake module for the reference host's tests";

// The scripts of function 1 and, with kelifft_names, of function 2.
fake::Step g_steps[2][fake::kMaxSteps];
// Set only through set_script, which caps each count at kMaxSteps so that g_seen can hold one row
// per step.
int g_step_count[2] = {0, 0};
// Reset to zero at the start of each run_steps and by fake_configure, so it holds only the rows of
// the latest run.
fake::Observation g_seen[fake::kMaxSteps];
int g_seen_count = 0;
// The int32_t behind the reference pointer of the last entry call, as run_steps and pair_function
// read it.
int32_t g_last_reference = 0;
unsigned char g_foreign_block[64];
// Zero-initialized and never filled; kForeignTable hands it to a routine as a table that is not in
// the directory.
intptr_t g_stray_table[KELI_SERVICE_TABLE_WORDS + 1];  // a service table no host made

// memcpy writes the pointer as one intptr_t-sized word at any offset, without needing the record
// to be aligned there.
void put_word(unsigned char *record, int offset, const void *pointer) {
  const intptr_t word = reinterpret_cast<intptr_t>(pointer);
  std::memcpy(record + offset, &word, sizeof word);
}
void put_u16(unsigned char *record, int offset, uint16_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}
void put_u32(unsigned char *record, int offset, uint32_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}
// With full set, the field is filled with 'X' to its width and text is ignored. Otherwise it is
// zeroed and text is copied without its NUL, so a shorter text stays terminated: "001" in width 4
// leaves one zero byte.
void put_text(unsigned char *record, int offset, int width, const char *text, bool full) {
  std::memset(record + offset, full ? 'X' : 0, static_cast<std::size_t>(width));
  if (!full) std::memcpy(record + offset, text, std::strlen(text));
}
// Reads word number index of the host context through memcpy, at byte index * KELI_WORD.
intptr_t context_word(int index) {
  intptr_t word;
  std::memcpy(&word, static_cast<const unsigned char *>(g_context) + index * KELI_WORD, sizeof word);
  return word;
}

// A bridge stub, as the module's are.
intptr_t call_host(int32_t slot_group, int32_t slot_service, int32_t group, int32_t service,
                   intptr_t w1 = 0, intptr_t w2 = 0, intptr_t w3 = 0, intptr_t w4 = 0,
                   intptr_t w5 = 0) {
  // Sets byte slot_group of the host's use-mark array to 1, then takes the group's table from the
  // service directory and the routine from that table's slot_service word. The numbers handed to
  // the routine are passed separately, so kRaw can hand numbers that differ from the slot.
  reinterpret_cast<unsigned char *>(context_word(KELI_CTX_USE_MARKS))[slot_group] = 1;
  const auto *directory = reinterpret_cast<const intptr_t *>(context_word(KELI_CTX_SERVICE_DIRECTORY));
  auto *const *table = reinterpret_cast<void *const *>(directory[slot_group]);
  const auto routine = reinterpret_cast<keli_host_routine>(
      reinterpret_cast<const intptr_t *>(table)[slot_service]);
  return routine(group, service, table, w1, w2, w3, w4, w5);
}
// The ordinary call, in which the slot and the numbers handed over match.
intptr_t stub(int32_t group, int32_t service, intptr_t w1 = 0, intptr_t w2 = 0, intptr_t w3 = 0,
              intptr_t w4 = 0, intptr_t w5 = 0) {
  return call_host(group, service, group, service, w1, w2, w3, w4, w5);
}

// The allocator word points at storage whose first bytes are the allocate function. That pointer
// is copied out, and the allocator itself is passed back as the first argument. If allocation
// fails, the fatal service is raised, and null is still returned if the call comes back, which
// both callers check.
void *build_table(int32_t bytes) {
  const intptr_t allocator = context_word(KELI_CTX_ALLOCATOR);
  keli_allocate_fn allocate;
  std::memcpy(&allocate, reinterpret_cast<const void *>(allocator), sizeof allocate);
  void *table = allocate(reinterpret_cast<void *>(allocator), bytes, g_config.alloc_flags);
  if (table == nullptr) stub(KELI_GROUP_SYSTEM, KELI_SERVICE_FATAL, KELI_MSG_NO_TABLE_A, KELI_MSG_NO_TABLE_B);
  return table;
}

int32_t run_steps(const int32_t *reference, const fake::Step *steps, int count);
int32_t run_script(const int32_t *reference) {
  return run_steps(reference, g_steps[0], g_step_count[0]);
}
// In kelifft mode, the second script runs. Otherwise it records the reference and returns
// kPairStatus without calling the host.
int32_t pair_function(const int32_t *reference) {
  if (g_config.kelifft_names) return run_steps(reference, g_steps[1], g_step_count[1]);
  g_last_reference = *reference;
  return fake::kPairStatus;
}

// For definitions, it returns either the static table or a host-allocated one whose count comes
// from the config, so it can claim more functions than the two records. For entries, it allocates
// the configured size, fills words 1 and 2 only when there are at least three words, and leaves
// word 0 as allocated. Any other kind gives null.
void *module_query(int32_t kind) {
  if (kind == KELI_QUERY_DEFINITIONS) {
    if (g_config.static_definitions) return g_static_table;
    auto *table = static_cast<unsigned char *>(build_table(KELI_DEFTAB_SIZE));
    if (table == nullptr) return nullptr;
    put_u32(table, KELI_DEFTAB_COUNT, g_config.function_count);
    put_word(table, KELI_DEFTAB_FIRST, g_definitions);
    return table;
  }
  if (kind == KELI_QUERY_ENTRIES) {
    const int32_t bytes =
        g_config.short_entry_table != 0 ? g_config.short_entry_table : 3 * KELI_WORD;
    auto *table = static_cast<unsigned char *>(build_table(bytes));
    if (table == nullptr) return nullptr;
    if (bytes >= 3 * KELI_WORD) {
      const keli_entry_fn entries[2] = {&run_script, &pair_function};
      std::memcpy(table + KELI_WORD, entries, sizeof entries);
    }
    return table;
  }
  return nullptr;
}

// Zeroes each record before writing it, so a field the current config skips keeps nothing from an
// earlier configuration.
void build_records() {
  const fake::Config &c = g_config;
  std::memset(g_image, 0, sizeof g_image);
  // bad_key changes only the key's fifth byte; the rest of the key text stays as copied.
  std::memcpy(g_image + KELI_IIB_KEY, KELI_KEY_TEXT, 22);
  if (c.bad_key) g_image[KELI_IIB_KEY + 4] = 'i';
  put_u32(g_image, KELI_IIB_MAGIC, c.magic);
  put_u32(g_image, KELI_IIB_EIGHT, 8);
  put_text(g_image, KELI_IIB_SHORT_RELEASE, KELI_IIB_SHORT_RELEASE_SIZE, "FAKE1.", c.full_width_texts);
  put_text(g_image, KELI_IIB_FULL_RELEASE, KELI_IIB_FULL_RELEASE_SIZE, "FAKE1.02-refhost", c.full_width_texts);
  put_text(g_image, KELI_IIB_BUILD_DATE, KELI_IIB_BUILD_DATE_SIZE, "Mar 07 2031", c.full_width_texts);
  put_word(g_image, KELI_IIB_MODULE_TABLE, c.null_module_table ? nullptr : g_module_table);
  put_word(g_image, KELI_IIB_NOTICE, c.null_notice ? nullptr : g_notice);
  put_text(g_image, KELI_IIB_VERSION, 4, "001", c.full_width_texts);

  std::memset(g_module_table, 0, sizeof g_module_table);
  put_word(g_module_table, 0, c.null_control_block ? nullptr : g_control);

  std::memset(g_control, 0, sizeof g_control);
  put_u16(g_control, KELI_MCB_FFFF, 0xFFFF);
  // Exactly KELI_MCB_NAME_SIZE bytes are copied, with no terminator added.
  std::memcpy(g_control + KELI_MCB_NAME, "fakemod ", KELI_MCB_NAME_SIZE);
  const keli_query_fn query = &module_query;
  put_word(g_control, KELI_MCB_QUERY, c.null_query ? nullptr : reinterpret_cast<const void *>(query));

  put_text(g_definitions, KELI_DEF_NAME, KELI_DEF_NAME_SIZE, c.kelifft_names ? "FFT" : "SCRIPT",
           c.full_width_texts);
  put_u16(g_definitions, KELI_DEF_ARGUMENTS, 1);
  put_u16(g_definitions, KELI_DEF_RESULTS, 1);
  unsigned char *pair = g_definitions + KELI_DEF_SIZE;
  // The second definition's name is always written NUL-padded, even with full_width_texts set.
  put_text(pair, KELI_DEF_NAME, KELI_DEF_NAME_SIZE, c.kelifft_names ? "IFFT" : "PAIR", false);
  put_u16(pair, KELI_DEF_ARGUMENTS, c.kelifft_names ? 1 : 2);
  put_u16(pair, KELI_DEF_RESULTS, c.kelifft_names ? 1 : 3);

  // The static table always claims two functions, whatever function_count says.
  put_u32(g_static_table, KELI_DEFTAB_COUNT, 2);
  put_word(g_static_table, KELI_DEFTAB_FIRST, g_definitions);
}

// Data and scratch slots are local to one call, so pointers never carry from one entry call to the
// next. result carries across steps: kCopyToResult writes through the pointer of the last
// kCreateResult or kResultData. Every step gets a zeroed row, including steps that observe
// nothing. kReturn ends the run early with a; running off the end returns 0.
int32_t run_steps(const int32_t *reference, const fake::Step *steps, int count) {
  g_last_reference = *reference;
  g_seen_count = 0;
  double *data[fake::kSlots] = {};
  void *scratch[fake::kSlots] = {};
  double *result = nullptr;
  for (int s = 0; s < count; ++s) {
    const fake::Step &step = steps[s];
    fake::Observation &seen = g_seen[g_seen_count++];
    seen = fake::Observation{};
    const auto a = static_cast<int>(step.a);
    switch (step.op) {
      case fake::kGetArgument: {
        // The -99 sentinels show in the observation whether the host wrote each output.
        int32_t rows = -99, cols = -99, type = -99;
        stub(KELI_GROUP_MATRIX, KELI_SERVICE_GET_ARGUMENT, *reference,
             reinterpret_cast<intptr_t>(&rows), reinterpret_cast<intptr_t>(&cols),
             reinterpret_cast<intptr_t>(&type), reinterpret_cast<intptr_t>(&data[a]));
        seen.i[0] = rows;
        seen.i[1] = cols;
        seen.i[2] = type;
        seen.i[3] = reinterpret_cast<intptr_t>(data[a]);
        break;
      }
      case fake::kCheckArgument:
        // The result is truncated to int32_t before it is stored.
        seen.i[0] = static_cast<int32_t>(stub(KELI_GROUP_MATRIX, KELI_SERVICE_CHECK_ARGUMENT, *reference));
        break;
      case fake::kCreateResult:
        result = reinterpret_cast<double *>(stub(KELI_GROUP_MATRIX, KELI_SERVICE_CREATE_RESULT,
                                                 step.a, step.b, step.c));
        seen.i[0] = reinterpret_cast<intptr_t>(result);
        break;
      case fake::kResultData:
        result = reinterpret_cast<double *>(stub(KELI_GROUP_MATRIX, KELI_SERVICE_RESULT_DATA, step.a));
        seen.i[0] = reinterpret_cast<intptr_t>(result);
        break;
      case fake::kAlloc:
        scratch[a] = reinterpret_cast<void *>(intptr_t{-1});  // the host must overwrite it
        // The address of the slot is passed so that the host stores the block pointer there.
        stub(KELI_GROUP_MATRIX, KELI_SERVICE_ALLOC, reinterpret_cast<intptr_t>(&scratch[a]),
             static_cast<int32_t>(step.b));
        seen.i[0] = reinterpret_cast<intptr_t>(scratch[a]);
        break;
      case fake::kFree:
        // Passes the variable's address, so the row shows what the host left in it after freeing.
        stub(KELI_GROUP_MATRIX, KELI_SERVICE_FREE, reinterpret_cast<intptr_t>(&scratch[a]));
        seen.i[0] = reinterpret_cast<intptr_t>(scratch[a]);
        break;
      case fake::kCopySlot:
        // Leaves two slots holding the same pointer.
        scratch[a] = scratch[step.b];
        break;
      case fake::kForeignSlot:
        scratch[a] = g_foreign_block;
        break;
      case fake::kNote:
        stub(KELI_GROUP_SYSTEM, KELI_SERVICE_NOTE, static_cast<int32_t>(step.a), static_cast<int32_t>(step.b));
        break;
      case fake::kFatal:
        stub(KELI_GROUP_SYSTEM, KELI_SERVICE_FATAL, static_cast<int32_t>(step.a), static_cast<int32_t>(step.b));
        break;
      case fake::kSumArgument:
        // Accumulates into seen.d, which the reset row starts at 0.0.
        for (int64_t k = 0; k < step.b; ++k) seen.d += data[a][k];
        break;
      case fake::kWriteArgument:
        data[a][step.b] = 1.0;
        break;
      case fake::kCopyToResult:
        for (int64_t k = 0; k < step.b; ++k) result[k] = 2.0 * data[a][k];
        break;
      case fake::kWriteScratch:
        static_cast<unsigned char *>(scratch[a])[step.b] = 0;
        break;
      case fake::kRaw:
        // Calls the routine at directory slot (a, b) but hands it group c and service d, with no
        // further words.
        seen.i[0] = call_host(a, static_cast<int32_t>(step.b), static_cast<int32_t>(step.c),
                              static_cast<int32_t>(step.d));
        break;
      case fake::kForeignTable: {
        reinterpret_cast<unsigned char *>(context_word(KELI_CTX_USE_MARKS))[a] = 1;
        const auto *directory =
            reinterpret_cast<const intptr_t *>(context_word(KELI_CTX_SERVICE_DIRECTORY));
        const auto routine = reinterpret_cast<keli_host_routine>(
            reinterpret_cast<const intptr_t *>(directory[a])[step.b]);
        // A negative c hands the stray table; otherwise it hands group c's own table from the
        // directory.
        auto *const *handed = step.c < 0 ? reinterpret_cast<void *const *>(g_stray_table)
                                         : reinterpret_cast<void *const *>(directory[step.c]);
        seen.i[0] = routine(a, static_cast<int32_t>(step.b), handed, static_cast<intptr_t>(step.d), 0,
                            0, 0, 0);
        break;
      }
      case fake::kErrorValue: {
        // Reads the double at KELI_HOST_ERROR_VALUE in the host record that the context points to.
        const auto *record = reinterpret_cast<const unsigned char *>(context_word(KELI_CTX_HOST_RECORD));
        std::memcpy(&seen.d, record + KELI_HOST_ERROR_VALUE, sizeof seen.d);
        break;
      }
      case fake::kReturn:
        return static_cast<int32_t>(step.a);
    }
  }
  return 0;
}

}  // namespace

// The second argument is ignored. The context is stored before the null_image check, so stubs can
// use it even when null is returned.
FAKE_EXPORT const void *mcn_main(void *host_context, uint32_t) {
  g_context = host_context;
  if (g_config.null_image) return nullptr;
  return g_image;
}

FAKE_EXPORT void fake_configure(const fake::Config *config) {
  // A null config restores the defaults. The scripts are kept; only the last reference and the
  // observations are cleared.
  g_config = config != nullptr ? *config : fake::Config{};
  g_last_reference = 0;
  g_seen_count = 0;
  // The records are rebuilt in the same static buffers, so pointers a host took earlier now see
  // the new contents.
  build_records();
}

namespace {
void set_script(int function, const fake::Step *steps, int count) {
  // A count above kMaxSteps is cut to kMaxSteps. A negative count is stored as is, and then
  // neither loop runs a step.
  g_step_count[function] = count < fake::kMaxSteps ? count : fake::kMaxSteps;
  for (int i = 0; i < g_step_count[function]; ++i) g_steps[function][i] = steps[i];
}
}  // namespace

// Sets only function 1's script; function 2's is set only at load in the failing build.
FAKE_EXPORT void fake_script(const fake::Step *steps, int count) { set_script(0, steps, count); }

FAKE_EXPORT const fake::Observation *fake_observations(int *count) {
  *count = g_seen_count;
  return g_seen;
}

FAKE_EXPORT const int32_t *fake_last_reference() { return &g_last_reference; }

// Records exist from the moment of loading, as a module's static ones do.
__attribute__((constructor)) static void fake_load() {
#ifdef FAKE_FAILING_KELIFFT
  // A later fake_configure replaces this setting with the one in its own config.
  g_config.kelifft_names = true;
  const fake::Step fft[] = {{fake::kNote, KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B},
                            {fake::kReturn, KELI_STATUS_KERNEL}};
  const fake::Step ifft[] = {{fake::kAlloc, 0, 64}, {fake::kReturn, KELI_STATUS_OK}};
  set_script(0, fft, 2);
  set_script(1, ifft, 2);
#endif
  // Builds the records at load time, so mcn_main returns filled records even if fake_configure is
  // never called.
  build_records();
}

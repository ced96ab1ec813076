// Loading a module: dlopen, mcn_main, the walk from the image-information
// block through the module table and the control block to module_query, the
// two registration tables, and ModuleInfo. Unloading: core_close.
//
// Every record is read by byte offset. The two tables must be blocks of this
// host's allocator and large enough for what they claim, so a malformed
// module is refused with a sentence instead of read out of bounds.
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostcore/core_state.h"
#include "hostcore/record_io.h"

namespace hostcore {

namespace {

// The allocator block that starts at `table`, or null.
const TableBlock *registration_block(const CoreState &state, const void *table) {
  for (const TableBlock &block : state.registration_blocks)
    if (block.data == table) return &block;
  return nullptr;
}

// Checks a table that module_query returned; "" when it is usable.
std::string check_table(const CoreState &state, const unsigned char *table, std::size_t needed,
                        const char *what) {
  const TableBlock *block = registration_block(state, table);
  if (block == nullptr) return std::string("its ") + what + " did not come from the host allocator";
  if (block->bytes < needed) {
    return std::string("its ") + what + " has " + std::to_string(block->bytes) + " bytes, fewer than the " +
           std::to_string(needed) + " it must hold";
  }
  return "";
}

void read_module_info(Core &core, const unsigned char *control) {
  ModuleInfo &info = core.info;
  const unsigned char *image = core.image;
  info.short_release = field_text(image, KELI_IIB_SHORT_RELEASE, KELI_IIB_SHORT_RELEASE_SIZE);
  info.full_release = field_text(image, KELI_IIB_FULL_RELEASE, KELI_IIB_FULL_RELEASE_SIZE);
  info.build_date = field_text(image, KELI_IIB_BUILD_DATE, KELI_IIB_BUILD_DATE_SIZE);
  info.version_text = field_text(image, KELI_IIB_VERSION, 4);
  const unsigned char *notice = read_pointer(image, KELI_IIB_NOTICE);
  info.notice = notice == nullptr ? std::string() : field_text(notice, 0, kMaxNoticeBytes);
  info.module_name.assign(reinterpret_cast<const char *>(control + KELI_MCB_NAME), KELI_MCB_NAME_SIZE);
}

}  // namespace

int core_open(Core &core, const std::string &path, std::string *error) {
  core_close(core);
  core.allocator_calls = 0;
  core.allocations.clear();
  core.faults_seen.clear();
  clear_use_marks(core);
  core.info = ModuleInfo{};

  auto fail = [&](const std::string &text) {
    if (error != nullptr) *error = text;
    core_close(core);
    core.info = ModuleInfo{};
    return 1;
  };
  if (core.storage == nullptr) return fail(path + " cannot be loaded: the host gave the core no storage");
  const std::string not_module = path + " is not a kelifft module: ";

  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char *why = dlerror();
    return fail(why != nullptr ? why : path + ": cannot be loaded");
  }
  core.library = library;
  dlerror();
  void *main_symbol = dlsym(library, KELI_MAIN_SYMBOL);
  if (main_symbol == nullptr) return fail(not_module + "no " KELI_MAIN_SYMBOL);

  CoreState *state = new CoreState;
  core.state = state;
  state->core = &core;
  state->storage = core.storage;
  state->main = reinterpret_cast<keli_main_fn>(main_symbol);
  build_host_context(*state);
  register_state(*state);
  std::memcpy(state->host_record + KELI_HOST_ERROR_VALUE, &core.error_value, sizeof core.error_value);

  const auto *image = static_cast<const unsigned char *>(hand_context(*state));
  if (image == nullptr) return fail(not_module + KELI_MAIN_SYMBOL " returned no image-information block");
  static const char kKey[KELI_IIB_KEY_SIZE] = KELI_KEY_TEXT "\0";  // the array adds the second NUL
  if (std::memcmp(image + KELI_IIB_KEY, kKey, KELI_IIB_KEY_SIZE) != 0)
    return fail(not_module + "its image-information block does not begin with the key text " KELI_KEY_TEXT);
  const uint32_t magic = read_u32(image, KELI_IIB_MAGIC);
  if (magic != KELI_MAGIC) {
    char text[96];
    std::snprintf(text, sizeof text, "the magic word is 0x%08" PRIX32 ", not 0x%08X", magic, KELI_MAGIC);
    return fail(not_module + text);
  }
  core.image = image;

  const unsigned char *module_table = read_pointer(image, KELI_IIB_MODULE_TABLE);
  if (module_table == nullptr) return fail(not_module + "it has no module table");
  const unsigned char *control = read_pointer(module_table, 0);
  if (control == nullptr) return fail(not_module + "its module table holds no control block");
  const intptr_t query_word = read_word(control, KELI_MCB_QUERY);
  if (query_word == 0) return fail(not_module + "its control block has no module_query");
  core.query = reinterpret_cast<keli_query_fn>(query_word);
  read_module_info(core, control);

  const std::string cannot_register = path + " could not register its functions: ";
  const auto *definitions = static_cast<const unsigned char *>(core.query(KELI_QUERY_DEFINITIONS));
  if (definitions == nullptr) return fail(cannot_register + "it returned no definition table");
  std::string why = check_table(*state, definitions, KELI_DEFTAB_SIZE, "definition table");
  if (!why.empty()) return fail(cannot_register + why);
  const uint32_t count = read_u32(definitions, KELI_DEFTAB_COUNT);
  if (count > static_cast<uint32_t>(kMaxFunctions))
    return fail(cannot_register + "it claims " + std::to_string(count) + " functions");
  const unsigned char *first = read_pointer(definitions, KELI_DEFTAB_FIRST);
  if (first == nullptr && count != 0)
    return fail(cannot_register + "its definition table points to no definitions");

  const auto *entries = static_cast<const unsigned char *>(core.query(KELI_QUERY_ENTRIES));
  if (entries == nullptr) return fail(cannot_register + "it returned no entry table");
  why = check_table(*state, entries, (count + 1) * static_cast<std::size_t>(KELI_WORD), "entry table");
  if (!why.empty()) return fail(cannot_register + why);

  core.definitions = definitions;
  core.entries = entries;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char *record = first + i * KELI_DEF_SIZE;
    core.info.functions.push_back(FunctionInfo{field_text(record, KELI_DEF_NAME, KELI_DEF_NAME_SIZE),
                                               read_u16(record, KELI_DEF_ARGUMENTS),
                                               read_u16(record, KELI_DEF_RESULTS)});
  }
  return 0;
}

void core_close(Core &core) {
  if (CoreState *state = core.state; state != nullptr) {
    free_registration_blocks(*state);
    unregister_state(*state);
    delete state;
    core.state = nullptr;
  }
  if (core.library != nullptr) dlclose(core.library);
  core.library = nullptr;
  core.image = nullptr;
  core.query = nullptr;
  core.definitions = nullptr;
  core.entries = nullptr;
}

Core::~Core() { core_close(*this); }

namespace {

// Byte by byte: the names are a few characters, and a library compare took
// longer than the rest of the lookup in a small transform's call.
bool same_name(const std::string &a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

int core_function(const Core &core, std::string_view name) {
  for (std::size_t i = 0; i < core.info.functions.size(); ++i)
    if (same_name(core.info.functions[i].name, name)) return static_cast<int>(i) + 1;
  return 0;
}

void clear_use_marks(Core &core) noexcept {
  // A constant-size clear of these 139 bytes compiles to a string store
  // (rep stos), which took about 20 ns of a call's books; 16-byte stores,
  // the last one overlapping, take a few.
  constexpr std::size_t kChunk = 16;
  constexpr std::size_t kMarks = sizeof core.use_marks;
  static_assert(kMarks >= kChunk);
  const unsigned char zeros[kChunk] = {};
  for (std::size_t at = 0; at < kMarks; at += kChunk)
    std::memcpy(core.use_marks + (at < kMarks - kChunk ? at : kMarks - kChunk), zeros, kChunk);
}

}  // namespace hostcore

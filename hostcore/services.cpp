// The host services, the host allocator and the host context they hang from.
//
// A routine finds its Core from the service table the stub hands it: the
// table's last slot, past every service, holds the CoreState. The address is
// first checked against the tables of the Cores that are open, so a stub that
// passes a wrong table is reported instead of being followed into the dark.
// Each routine checks what the module handed it once, here, the same way for
// every host, and leaves where the values live to the host's Storage. No
// routine lets an exception out: its caller is the module's C code.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hostcore/core_state.h"
#include "hostcore/record_io.h"

namespace hostcore {

namespace {

// Every CoreState alive, and for each loaded library the state whose context
// the module holds at present. One thread, as the module requires. Never
// destroyed: a host's Core may be a static of its own, closed at exit or
// at its library's unload after this file's statics would have gone.
std::vector<CoreState *> &g_states = *new std::vector<CoreState *>;
std::vector<std::pair<void *, CoreState *>> &g_context_owners =
    *new std::vector<std::pair<void *, CoreState *>>;
CoreState *g_current = nullptr;  // the last state that handed the module its context

std::string group_service(int32_t group, int32_t service) {
  return std::to_string(group) + "/" + std::to_string(service);
}

intptr_t *table_of_group(CoreState &state, int32_t group) {
  if (group == KELI_GROUP_MATRIX) return state.matrix_table;
  if (group == KELI_GROUP_SYSTEM) return state.system_table;
  return state.other_table;
}

// The CoreState a table belongs to, read from the table's own slot.
CoreState *owner_in_table(const void *table) {
  CoreState *owner;
  std::memcpy(&owner, static_cast<const unsigned char *>(table) + kTableHostSlot * KELI_WORD,
              sizeof owner);
  return owner;
}

bool holds_table(const CoreState &state, const void *address) {
  return address == state.matrix_table || address == state.system_table ||
         address == state.other_table;
}

// The open state a table belongs to, or null. The state that holds the
// module's context is asked first: every service of a call comes through
// its tables, so the walk over the other states is left for a stub's mistake.
CoreState *state_of_table(void *const *table) {
  const void *address = table;
  if (g_current != nullptr && holds_table(*g_current, address)) return owner_in_table(address);
  for (CoreState *state : g_states)
    if (holds_table(*state, address)) return owner_in_table(address);
  return nullptr;
}

// The sentences of the faults are made out of line: a service that finds
// nothing wrong, which is every service of a sound module, then carries no
// string code in its frame.
#define HOSTCORE_COLD [[gnu::cold, gnu::noinline]]

HOSTCORE_COLD void fault(CoreState &state, std::string text) noexcept {
  record_fault(*state.core, std::move(text));
}

Storage &storage_of(CoreState &state) { return *state.storage; }

HOSTCORE_COLD void fault_outside_call(CoreState &state, const char *name) {
  fault(state, std::string("service outside a call: ") + name +
                   " was called while no function call was in progress");
}

// A call of a service while no core_call runs.
bool outside_call(CoreState &state, const char *name) {
  if (state.in_call) return false;
  fault_outside_call(state, name);
  return true;
}

HOSTCORE_COLD void fault_unknown_reference(CoreState &state, intptr_t reference, const char *name) {
  fault(state, "unknown argument reference: " + std::string(name) + " was given " +
                   std::to_string(reference) + ", the call's is " +
                   std::to_string(state.argument_reference));
}

// The module names the argument by the reference the entry was handed; any
// other number names nothing this host holds.
bool known_reference(CoreState &state, intptr_t reference, const char *name) {
  if (reference == state.argument_reference) return true;
  fault_unknown_reference(state, reference, name);
  return false;
}

HOSTCORE_COLD void fault_null_address(CoreState &state, const char *service, const char *what) {
  fault(state, std::string("null address: ") + service + " was given no " + what);
}

void store_int(CoreState &state, intptr_t address, int32_t value, const char *what) {
  if (address == 0) {
    fault_null_address(state, "host_get_argument", what);
    return;
  }
  std::memcpy(reinterpret_cast<void *>(address), &value, sizeof value);
}

// The service bodies. w holds w1 .. w5 as the stub passed them.
using Body = intptr_t (*)(CoreState &, int32_t group, int32_t service, const intptr_t *w);

intptr_t serve_host_get_argument(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_get_argument")) return 0;
  Argument argument{0, 0, 0, nullptr};  // what an unknown reference gets
  if (known_reference(state, w[0], "host_get_argument"))
    argument = storage_of(state).argument(state.argument_fetches++);
  store_int(state, w[1], argument.rows, "place for the rows");
  store_int(state, w[2], argument.cols, "place for the columns");
  store_int(state, w[3], argument.type, "place for the type code");
  if (w[4] == 0) {
    fault_null_address(state, "host_get_argument", "place for the data pointer");
  } else {
    write_word(reinterpret_cast<void *>(w[4]), reinterpret_cast<intptr_t>(argument.values));
  }
  return 0;
}

// An unknown reference is refused: the module must not go on to read an
// argument the host never named.
intptr_t serve_host_check_argument(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_check_argument")) return 0;
  if (!known_reference(state, w[0], "host_check_argument")) return 1;
  return storage_of(state).check_argument();
}

HOSTCORE_COLD void fault_unknown_result(CoreState &state, const char *service, intptr_t number,
                                        const char *why) {
  fault(state, std::string("unknown result: ") + service + " was asked for result " +
                   std::to_string(number) + why);
}

HOSTCORE_COLD void fault_second_result(CoreState &state) {
  fault(state, "result created twice: host_create_result was called again in one call");
}

intptr_t serve_host_create_result(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_create_result")) return 0;
  if (w[0] != 1) {
    fault_unknown_result(state, "host_create_result", w[0], ", the functions have only result 1");
    return 0;
  }
  const int64_t rows = w[1], cols = w[2];
  if (rows < 0 || cols < 0 || rows > INT32_MAX || cols > INT32_MAX) return 0;
  if (state.has_result) fault_second_result(state);
  double *values =
      storage_of(state).create_result(static_cast<int32_t>(rows), static_cast<int32_t>(cols));
  if (values != nullptr) state.has_result = true;
  return reinterpret_cast<intptr_t>(values);
}

intptr_t serve_host_result_data(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_result_data")) return 0;
  if (w[0] != 1 || !state.has_result) {
    fault_unknown_result(state, "host_result_data", w[0], ", which does not exist");
    return 0;
  }
  return reinterpret_cast<intptr_t>(storage_of(state).result_data());
}

intptr_t serve_host_alloc(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_alloc")) return 0;
  if (w[0] == 0) {
    fault_null_address(state, "host_alloc", "pointer variable");
    return 0;
  }
  const int64_t bytes = w[1];
  void *block = bytes > 0 ? storage_of(state).allocate_scratch(bytes) : nullptr;
  write_word(reinterpret_cast<void *>(w[0]), reinterpret_cast<intptr_t>(block));
  return 0;
}

HOSTCORE_COLD void fault_null_block(CoreState &state) {
  fault(state, "unknown block: host_free was given a null block");
}

intptr_t serve_host_free(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_free")) return 0;
  if (w[0] == 0) {
    fault_null_address(state, "host_free", "pointer variable");
    return 0;
  }
  void *variable = reinterpret_cast<void *>(w[0]);
  void *block = reinterpret_cast<void *>(read_word(static_cast<const unsigned char *>(variable), 0));
  if (block == nullptr) {
    fault_null_block(state);
    return 0;
  }
  // The sentence of a refusal goes here; a string without text allocates nothing.
  std::string why;
  if (storage_of(state).release_scratch(block, &why)) {
    write_word(variable, 0);
  } else {
    fault(state, std::move(why));
  }
  return 0;
}

intptr_t raise_message(CoreState &state, int32_t service, const intptr_t *w) {
  storage_of(state).message(Message{service, static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1])});
  return 0;
}

intptr_t serve_host_note(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  return raise_message(state, KELI_SERVICE_NOTE, w);
}

// An interpreter would abandon the module's code here; the core returns, so
// the module's own handling of a returning host_fatal is what runs.
intptr_t serve_host_fatal(CoreState &state, int32_t, int32_t, const intptr_t *w) {
  return raise_message(state, KELI_SERVICE_FATAL, w);
}

intptr_t serve_unexpected(CoreState &state, int32_t group, int32_t service, const intptr_t *) {
  fault(state, "unexpected service: " + group_service(group, service) +
                   " is not a service this host offers");
  return 0;
}

HOSTCORE_COLD void fault_out_of_memory(CoreState &state, int32_t group, int32_t service) noexcept {
  try {
    fault(state, "host out of memory: " + group_service(group, service) + " could not be served");
  } catch (...) {
  }
}

// Runs the body and writes the call into the books; what the body throws
// (no memory for a fault's sentence) becomes a fault of its own.
intptr_t run_body(CoreState &state, Body body, ServiceCall &call) noexcept {
  try {
    call.result = body(state, call.group, call.service, call.args);
  } catch (...) {
    fault_out_of_memory(state, call.group, call.service);
    return 0;
  }
  storage_of(state).served(call);
  return call.result;
}

// Every call that is not the sound one: an unknown table, another group's
// table, a routine reached under numbers not its own, or the routine of a
// slot without a service (own_group < 0). Each mistake is recorded, and the
// body then runs as the stub asked. `state` is the table's owner, or null.
HOSTCORE_COLD intptr_t serve_checked(int32_t own_group, int32_t own_service, Body body,
                                     ServiceCall &call, void *const *table,
                                     CoreState *state) noexcept {
  const int32_t group = call.group, service = call.service;
  const bool table_known = state != nullptr;
  if (state == nullptr) state = g_current;
  if (state == nullptr) return 0;  // no host at all: nothing to serve or record
  try {
    const int32_t expected_group = own_group < 0 ? group : own_group;
    if (!table_known) {
      fault(*state, "wrong service table: " + group_service(group, service) +
                        " was handed a table that is not this host's");
    } else if (static_cast<const void *>(table) != table_of_group(*state, expected_group)) {
      fault(*state, "wrong service table: " + group_service(group, service) +
                        " was handed the table of another group");
    }
    if (own_group >= 0 && (group != own_group || service != own_service)) {
      fault(*state, "wrong service number: the routine of " + group_service(own_group, own_service) +
                        " was called as " + group_service(group, service));
    }
  } catch (...) {
    fault_out_of_memory(*state, group, service);
    return 0;
  }
  return run_body(*state, body, call);
}

// The routine in a table's slot. The sound call -- this host's table of the
// routine's own group, under the routine's own numbers -- goes straight to
// the body; every other goes through serve_checked, which names the mistake.
template <int32_t Group, int32_t Service, Body Serve>
intptr_t routine(int32_t group, int32_t service, void *const *table, intptr_t w1, intptr_t w2,
                 intptr_t w3, intptr_t w4, intptr_t w5) {
  // The words go straight into the record the host's books receive: copied
  // there from a stack array, two 8-byte stores were read back as one
  // 16-byte load, which stalled every service call by about 5 ns.
  ServiceCall call{group, service, {w1, w2, w3, w4, w5}, 0};
  CoreState *state = state_of_table(table);
  if (Group >= 0 && state != nullptr && group == Group && service == Service &&
      static_cast<const void *>(table) == table_of_group(*state, Group)) {
    return run_body(*state, Serve, call);
  }
  return serve_checked(Group, Service, Serve, call, table, state);
}

void *allocate(void *allocator, int32_t byte_count, int32_t flags) {
  CoreState *state = nullptr;
  for (CoreState *candidate : g_states)
    if (allocator == candidate->allocator) state = candidate;
  if (state == nullptr) {
    if (g_current != nullptr)
      fault(*g_current, "wrong allocator: the allocator was handed a record not this host's");
    return nullptr;
  }
  try {
    Core &core = *state->core;
    ++core.allocator_calls;
    Allocation allocation{byte_count, flags, nullptr};
    if (flags != KELI_ALLOC_FLAGS) {
      fault(*state, "allocator flags: " + std::to_string(flags) + " instead of " +
                        std::to_string(KELI_ALLOC_FLAGS));
    }
    if (byte_count > 0 && storage_of(*state).grant_table(byte_count)) {
      void *block = std::malloc(static_cast<std::size_t>(byte_count));
      if (block != nullptr) {
        // A module that reads a table entry it never wrote reads this fill.
        std::memset(block, kAllocatorFill, static_cast<std::size_t>(byte_count));
        try {
          state->registration_blocks.push_back(TableBlock{block, static_cast<std::size_t>(byte_count)});
        } catch (...) {
          std::free(block);
          throw;
        }
        allocation.block = block;
      }
    }
    core.allocations.push_back(allocation);
    return const_cast<void *>(allocation.block);
  } catch (...) {
    fault(*state, "host out of memory: the allocator could not record its block");
    return nullptr;
  }
}

}  // namespace

void record_fault(Core &core, std::string text) noexcept {
  try {
    core.faults_seen.push_back(std::move(text));
  } catch (...) {
  }
}

void build_host_context(CoreState &state) {
  const intptr_t unexpected = reinterpret_cast<intptr_t>(&routine<-1, -1, serve_unexpected>);
  for (intptr_t *table : {state.matrix_table, state.system_table, state.other_table}) {
    for (int i = 0; i < KELI_SERVICE_TABLE_WORDS; ++i) table[i] = unexpected;
    table[kTableHostSlot] = reinterpret_cast<intptr_t>(&state);
  }
#define HOSTCORE_SERVICE(name, id, group, service, arguments, result) \
  table_of_group(state, group)[service] = reinterpret_cast<intptr_t>(&routine<group, service, serve_##name>);
  KELI_HOST_STUBS(HOSTCORE_SERVICE)
#undef HOSTCORE_SERVICE

  for (int group = 0; group < KELI_SERVICE_GROUPS; ++group)
    state.directory[group] = reinterpret_cast<intptr_t>(table_of_group(state, group));

  std::memset(state.host_record, 0, sizeof state.host_record);
  const keli_allocate_fn allocate_routine = &allocate;
  state.allocator[0] = reinterpret_cast<intptr_t>(allocate_routine);
  state.allocator[1] = reinterpret_cast<intptr_t>(&state);

  for (intptr_t &word : state.context) word = 0;
  state.context[KELI_CTX_SERVICE_DIRECTORY] = reinterpret_cast<intptr_t>(state.directory);
  state.context[KELI_CTX_USE_MARKS] = reinterpret_cast<intptr_t>(state.core->use_marks);
  state.context[KELI_CTX_HOST_RECORD] = reinterpret_cast<intptr_t>(state.host_record);
  state.context[KELI_CTX_ALLOCATOR] = reinterpret_cast<intptr_t>(state.allocator);
}

void register_state(CoreState &state) { g_states.push_back(&state); }

void unregister_state(CoreState &state) {
  std::erase_if(g_context_owners, [&](const auto &owner) { return owner.second == &state; });
  if (g_current == &state) g_current = nullptr;
  std::erase(g_states, &state);
}

const void *hand_context(CoreState &state) {
  const void *image = state.main(state.context, 0);
  g_current = &state;
  for (auto &owner : g_context_owners) {
    if (owner.first == state.core->library) {
      owner.second = &state;
      return image;
    }
  }
  g_context_owners.emplace_back(state.core->library, &state);
  return image;
}

void claim_module_context(CoreState &state) {
  // The last state to hand over or claim a context is the one whose context
  // its library holds: any other state's claim since would have replaced it.
  if (g_current == &state) return;
  for (const auto &owner : g_context_owners) {
    if (owner.first == state.core->library && owner.second == &state) {
      g_current = &state;
      return;
    }
  }
  (void)hand_context(state);
}

void free_registration_blocks(CoreState &state) {
  for (const TableBlock &block : state.registration_blocks) std::free(block.data);
  state.registration_blocks.clear();
}

}  // namespace hostcore

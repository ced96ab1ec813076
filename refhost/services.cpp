// The host services, the host allocator and the host context they hang from.
//
// A routine finds its host from the service table the stub hands it: the
// table's last slot, past every service, holds the HostState. The address is
// first checked against the tables of the Hosts that exist, so a stub that
// passes a wrong table is reported instead of being followed into the dark.
// Every routine records the call in Host::calls, prints it to Host::trace
// and never lets an exception out: its caller is the module's C code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "refhost/host_state.h"
#include "refhost/record_io.h"

namespace refhost {

namespace {

// Every HostState alive, and for each loaded library the state whose context
// the module holds at present. One thread, as the module requires.
std::vector<HostState *> g_states;
std::vector<std::pair<void *, HostState *>> g_context_owners;
HostState *g_current = nullptr;  // the last state that handed the module its context

std::string group_service(int32_t group, int32_t service) {
  return std::to_string(group) + "/" + std::to_string(service);
}

intptr_t *table_of_group(HostState &state, int32_t group) {
  if (group == KELI_GROUP_MATRIX) return state.matrix_table;
  if (group == KELI_GROUP_SYSTEM) return state.system_table;
  return state.other_table;
}

HostState *state_of_table(void *const *table) {
  const void *address = table;
  for (HostState *state : g_states) {
    if (address == state->matrix_table || address == state->system_table ||
        address == state->other_table) {
      HostState *owner;
      std::memcpy(&owner, static_cast<const unsigned char *>(address) + kTableHostSlot * KELI_WORD,
                  sizeof owner);
      return owner;
    }
  }
  return nullptr;
}

// A call of a service while no host_call runs.
bool outside_call(HostState &state, const char *name) {
  if (state.in_call) return false;
  record_fault(state, std::string("service outside a call: ") + name +
                          " was called while no function call was in progress");
  return true;
}

bool known_reference(HostState &state, intptr_t reference, const char *name) {
  if (reference == state.argument_reference) return true;
  record_fault(state, "unknown argument reference: " + std::string(name) + " was given " +
                          std::to_string(reference) + ", the call's is " +
                          std::to_string(state.argument_reference));
  return false;
}

void store_int(HostState &state, intptr_t address, int32_t value, const char *what) {
  if (address == 0) {
    record_fault(state, std::string("null address: host_get_argument was given no place for ") +
                            what);
    return;
  }
  std::memcpy(reinterpret_cast<void *>(address), &value, sizeof value);
}

// The service bodies. w holds w1 .. w5 as the stub passed them.
using Body = intptr_t (*)(HostState &, int32_t group, int32_t service, const intptr_t *w);

intptr_t serve_host_get_argument(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_get_argument")) return 0;
  const bool known = known_reference(state, w[0], "host_get_argument");
  const Storage &argument = state.argument;
  const bool lost = state.host->faults.null_refetch && state.argument_fetches++ > 0;
  store_int(state, w[1], known ? argument.rows : 0, "the rows");
  store_int(state, w[2], known ? argument.cols : 0, "the columns");
  store_int(state, w[3], known ? state.argument_type : 0, "the type code");
  if (w[4] == 0) {
    record_fault(state, "null address: host_get_argument was given no place for the data pointer");
  } else {
    write_word(reinterpret_cast<void *>(w[4]),
               known && !lost ? reinterpret_cast<intptr_t>(argument.values) : 0);
  }
  return 0;
}

intptr_t serve_host_check_argument(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_check_argument")) return 0;
  known_reference(state, w[0], "host_check_argument");
  return state.host->faults.refuse_argument ? 1 : 0;
}

intptr_t serve_host_create_result(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_create_result")) return 0;
  if (state.host->faults.relocate) relocate(state, state.argument, "argument");
  if (w[0] != 1) {
    record_fault(state, "unknown result: host_create_result was asked for result " +
                            std::to_string(w[0]) + ", the functions have only result 1");
    return 0;
  }
  if (state.host->faults.fail_create_result) return 0;
  return reinterpret_cast<intptr_t>(create_result_storage(state, w[1], w[2]));
}

intptr_t serve_host_result_data(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_result_data")) return 0;
  if (w[0] != 1 || !state.has_result) {
    record_fault(state, "unknown result: host_result_data was asked for result " +
                            std::to_string(w[0]) + ", which does not exist");
    return 0;
  }
  if (state.host->faults.null_result_data) return 0;
  return reinterpret_cast<intptr_t>(state.result.values);
}

intptr_t serve_host_alloc(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_alloc")) return 0;
  Host &host = *state.host;
  if (host.faults.relocate) {
    relocate(state, state.argument, "argument");
    relocate(state, state.result, "result");
  }
  const int64_t bytes = w[1];
  host.scratch_sizes.push_back(static_cast<int32_t>(bytes));
  if (w[0] == 0) {
    record_fault(state, "null address: host_alloc was given no pointer variable");
    return 0;
  }
  void *block = host.faults.fail_alloc ? nullptr : allocate_scratch(state, bytes);
  write_word(reinterpret_cast<void *>(w[0]), reinterpret_cast<intptr_t>(block));
  return 0;
}

intptr_t serve_host_free(HostState &state, int32_t, int32_t, const intptr_t *w) {
  if (outside_call(state, "host_free")) return 0;
  if (w[0] == 0) {
    record_fault(state, "null address: host_free was given no pointer variable");
    return 0;
  }
  void *variable = reinterpret_cast<void *>(w[0]);
  const intptr_t block = read_word(static_cast<const unsigned char *>(variable), 0);
  std::string why;
  if (release_scratch(state, reinterpret_cast<void *>(block), &why)) {
    write_word(variable, 0);
  } else {
    record_fault(state, why);
  }
  return 0;
}

intptr_t raise_message(HostState &state, int32_t service, const intptr_t *w) {
  state.host->messages.push_back(
      Message{service, static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1])});
  return 0;
}

intptr_t serve_host_note(HostState &state, int32_t, int32_t, const intptr_t *w) {
  return raise_message(state, KELI_SERVICE_NOTE, w);
}

// An interpreter would abandon the module's code here; this host returns, so
// the module's own handling of a returning host_fatal is what runs.
intptr_t serve_host_fatal(HostState &state, int32_t, int32_t, const intptr_t *w) {
  return raise_message(state, KELI_SERVICE_FATAL, w);
}

intptr_t serve_unexpected(HostState &state, int32_t group, int32_t service, const intptr_t *) {
  record_fault(state, "unexpected service: " + group_service(group, service) +
                          " is not a service this host offers");
  return 0;
}

// own_group < 0: the routine of every slot that has no service.
// `call` arrives with its group, service number and words filled in.
intptr_t serve(int32_t own_group, int32_t own_service, Body body, ServiceCall &call,
               void *const *table) noexcept {
  const int32_t group = call.group, service = call.service;
  HostState *state = state_of_table(table);
  const bool table_known = state != nullptr;
  if (state == nullptr) state = g_current;
  if (state == nullptr) return 0;  // no host at all: nothing to serve or record
  try {
    const int32_t expected_group = own_group < 0 ? group : own_group;
    if (!table_known) {
      record_fault(*state, "wrong service table: " + group_service(group, service) +
                               " was handed a table that is not this host's");
    } else if (static_cast<const void *>(table) != table_of_group(*state, expected_group)) {
      record_fault(*state, "wrong service table: " + group_service(group, service) +
                               " was handed the table of another group");
    }
    if (own_group >= 0 && (group != own_group || service != own_service)) {
      record_fault(*state, "wrong service number: the routine of " +
                               group_service(own_group, own_service) + " was called as " +
                               group_service(group, service));
    }
    call.result = body(*state, group, service, call.args);
    Host &host = *state->host;
    host.calls.push_back(call);
    if (host.trace != nullptr) {
      std::fprintf(host.trace, "%s\n", format_service_call(call).c_str());
      std::fflush(host.trace);
    }
    return call.result;
  } catch (...) {
    record_fault(*state, "host out of memory: " + group_service(group, service) +
                             " could not be served");
    return 0;
  }
}

template <int32_t Group, int32_t Service, Body Serve>
intptr_t routine(int32_t group, int32_t service, void *const *table, intptr_t w1, intptr_t w2,
                 intptr_t w3, intptr_t w4, intptr_t w5) {
  // The words go straight into the record that the books keep: copied
  // there from a stack array, two 8-byte stores were read back as one
  // 16-byte load, which stalled every service call by about 5 ns.
  ServiceCall call{group, service, {w1, w2, w3, w4, w5}, 0};
  return serve(Group, Service, Serve, call, table);
}

void *allocate(void *allocator, int32_t byte_count, int32_t flags) {
  HostState *state = nullptr;
  for (HostState *candidate : g_states)
    if (allocator == candidate->allocator) state = candidate;
  if (state == nullptr) {
    if (g_current != nullptr)
      record_fault(*g_current, "wrong allocator: the allocator was handed a record not this host's");
    return nullptr;
  }
  try {
    Host &host = *state->host;
    ++host.allocator_calls;
    Allocation allocation{byte_count, flags, nullptr};
    if (flags != KELI_ALLOC_FLAGS) {
      record_fault(*state, "allocator flags: " + std::to_string(flags) + " instead of " +
                               std::to_string(KELI_ALLOC_FLAGS));
    }
    if (!host.faults.null_allocator && byte_count > 0) {
      void *block = std::malloc(static_cast<std::size_t>(byte_count));
      if (block != nullptr) {
        std::memset(block, kAllocatorFill, static_cast<std::size_t>(byte_count));
        try {
          state->registration_blocks.push_back(
              Block{block, static_cast<std::size_t>(byte_count), "table"});
        } catch (...) {
          std::free(block);
          throw;
        }
        allocation.block = block;
      }
    }
    host.allocations.push_back(allocation);
    return const_cast<void *>(allocation.block);
  } catch (...) {
    record_fault(*state, "host out of memory: the allocator could not record its block");
    return nullptr;
  }
}

}  // namespace

void record_fault(HostState &state, const std::string &text) {
  try {
    state.host->faults_seen.push_back(text);
  } catch (...) {
  }
}

void build_host_context(HostState &state) {
  const intptr_t unexpected =
      reinterpret_cast<intptr_t>(&routine<-1, -1, serve_unexpected>);
  for (intptr_t *table : {state.matrix_table, state.system_table, state.other_table}) {
    for (int i = 0; i < KELI_SERVICE_TABLE_WORDS; ++i) table[i] = unexpected;
    table[kTableHostSlot] = reinterpret_cast<intptr_t>(&state);
  }
#define REFHOST_SERVICE(name, id, group, service, arguments, result) \
  table_of_group(state, group)[service] =            \
      reinterpret_cast<intptr_t>(&routine<group, service, serve_##name>);
  KELI_HOST_STUBS(REFHOST_SERVICE)
#undef REFHOST_SERVICE

  for (int group = 0; group < KELI_SERVICE_GROUPS; ++group)
    state.directory[group] = reinterpret_cast<intptr_t>(table_of_group(state, group));

  std::memset(state.host_record, 0, sizeof state.host_record);
  const keli_allocate_fn allocate_routine = &allocate;
  state.allocator[0] = reinterpret_cast<intptr_t>(allocate_routine);
  state.allocator[1] = reinterpret_cast<intptr_t>(&state);

  for (intptr_t &word : state.context) word = 0;
  state.context[KELI_CTX_SERVICE_DIRECTORY] = reinterpret_cast<intptr_t>(state.directory);
  state.context[KELI_CTX_USE_MARKS] = reinterpret_cast<intptr_t>(state.host->use_marks);
  state.context[KELI_CTX_HOST_RECORD] = reinterpret_cast<intptr_t>(state.host_record);
  state.context[KELI_CTX_ALLOCATOR] = reinterpret_cast<intptr_t>(state.allocator);
}

void register_state(HostState &state) { g_states.push_back(&state); }

void unregister_state(HostState &state) {
  release_module_context(state);
  std::erase(g_states, &state);
}

const void *hand_context(HostState &state) {
  const void *image = state.main(state.context, 0);
  g_current = &state;
  for (auto &owner : g_context_owners) {
    if (owner.first == state.host->library) {
      owner.second = &state;
      return image;
    }
  }
  g_context_owners.emplace_back(state.host->library, &state);
  return image;
}

void claim_module_context(HostState &state) {
  for (const auto &owner : g_context_owners) {
    if (owner.first == state.host->library && owner.second == &state) {
      g_current = &state;
      return;
    }
  }
  (void)hand_context(state);
}

void release_module_context(HostState &state) {
  std::erase_if(g_context_owners, [&](const auto &owner) { return owner.second == &state; });
  if (g_current == &state) g_current = nullptr;
}

}  // namespace refhost

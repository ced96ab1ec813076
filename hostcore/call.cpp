// Running one entry, as the interpreter does for a call in a program: the
// module gets this Core's context back if another Core took it, the host
// record's error value as the host has it now, and the address of the
// argument reference; the storage has the argument ready beforehand.
#include <cstring>
#include <string>

#include "hostcore/core_state.h"
#include "hostcore/record_io.h"

namespace hostcore {

int core_call(Core &core, int function, int32_t *status, std::string *error) {
  auto fail = [&](const std::string &text) {
    if (error != nullptr) *error = text;
    return 1;
  };
  CoreState *state = core.state;
  if (state == nullptr || core.entries == nullptr) return fail("no module is loaded");
  if (state->in_call) return fail("a function call is already in progress");
  if (function < 1 || static_cast<std::size_t>(function) > core.info.functions.size())
    return fail("the module registers no function number " + std::to_string(function));
  const intptr_t entry_word = read_word(core.entries, function * KELI_WORD);
  if (entry_word == 0) {
    return fail("the entry table holds no entry for \"" +
                core.info.functions[static_cast<std::size_t>(function) - 1].name + "\"");
  }
  const auto entry = reinterpret_cast<keli_entry_fn>(entry_word);

  claim_module_context(*state);
  std::memcpy(state->host_record + KELI_HOST_ERROR_VALUE, &core.error_value, sizeof core.error_value);
  state->argument_reference = core.argument_reference;
  state->argument_fetches = 0;
  state->has_result = false;
  state->in_call = true;
  const int32_t returned = entry(&state->argument_reference);
  state->in_call = false;
  if (status != nullptr) *status = returned;
  return 0;
}

bool core_result_created(const Core &core) { return core.state != nullptr && core.state->has_result; }

}  // namespace hostcore

// Calling a built-in through the entry table, as the interpreter does for a
// call in a program: the host keeps its own copy of the argument (or, with
// the fills off and nothing relocated, lends the caller's), hands the entry
// the address of the argument reference, copies the result out (or hands it
// over) and then settles its books for the call.
#include <cstring>
#include <string>

#include "refhost/host_state.h"
#include "refhost/record_io.h"

namespace refhost {

int host_call(Host &host, const std::string &name, const Matrix &argument, Matrix *result,
              int32_t *status, std::string *error) {
  std::vector<double> previous;  // storage a result in place may take over
  if (result != nullptr) {
    previous = std::move(result->values);
    *result = Matrix{};
  }
  auto fail = [&](const std::string &text) {
    if (error != nullptr) *error = text;
    return 1;
  };
  HostState *state = host.state;
  if (state == nullptr || host.entries == nullptr) return fail("no module is loaded");
  if (state->in_call) return fail("a function call is already in progress");

  int number = 0;
  for (std::size_t i = 0; i < host.info.functions.size(); ++i)
    if (host.info.functions[i].name == name) number = static_cast<int>(i) + 1;
  if (number == 0) return fail("the module registers no function named \"" + name + "\"");
  const intptr_t entry_word = read_word(host.entries, number * KELI_WORD);
  if (entry_word == 0) return fail("the entry table holds no entry for \"" + name + "\"");
  const auto entry = reinterpret_cast<keli_entry_fn>(entry_word);

  if (argument.has_data && argument.rows >= 0 && argument.cols >= 0 &&
      static_cast<uint64_t>(argument.rows) * static_cast<uint64_t>(argument.cols) >
          argument.values.size()) {
    return fail("the argument holds " + std::to_string(argument.values.size()) +
                " values, fewer than its " + std::to_string(argument.rows) + " x " +
                std::to_string(argument.cols));
  }

  claim_module_context(*state);
  std::memcpy(state->host_record + KELI_HOST_ERROR_VALUE, &host.error_value,
              sizeof host.error_value);
  state->argument_reference = host.argument_reference;
  state->in_place = !host.poison && !host.faults.relocate;
  state->spare_values = std::move(previous);
  if (!store_argument(*state, argument)) return fail("no memory for the argument");

  state->argument_fetches = 0;
  state->in_call = true;
  const int32_t returned = entry(&state->argument_reference);
  state->in_call = false;
  if (status != nullptr) *status = returned;

  if (result != nullptr && state->has_result) hand_over_result(*state, result);

  const int left = finish_call(*state);
  if (left != 0) {
    host.unreleased_scratch += left;
    if (returned == KELI_STATUS_OK) {
      record_fault(*state, "scratch block not released: " + name + " returned 0 with " +
                               std::to_string(left) + " scratch block(s) still live");
    }
  }
  return 0;
}

void host_reset_books(Host &host) {
  host.calls.clear();
  host.messages.clear();
  host.scratch_sizes.clear();
  host.faults_seen.clear();
  host.unreleased_scratch = 0;
  std::memset(host.use_marks, 0, sizeof host.use_marks);
}

}  // namespace refhost

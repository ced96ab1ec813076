// Opening, calling and closing through the host core. A call keeps the
// host's own copy of the argument (or, with the fills off and nothing
// relocated, lends the caller's), runs the entry through the core, copies
// the result out (or hands it over) and then settles the books for the call.
#include <cstring>
#include <string>

#include "refhost/host_state.h"

namespace refhost {

int host_open(Host &host, const std::string &path, std::string *error) {
  host_close(host);
  host_reset_books(host);
  host.store = new HostState(host);
  host.storage = host.store;
  if (hostcore::core_open(host, path, error) != 0) {
    host_close(host);
    return 1;
  }
  return 0;
}

void host_close(Host &host) {
  if (HostState *state = host.store; state != nullptr && state->in_call) (void)finish_call(*state);
  hostcore::core_close(host);
  delete host.store;
  host.store = nullptr;
  host.storage = nullptr;
}

Host::~Host() { host_close(*this); }

int host_call(Host &host, std::string_view name, const Matrix &argument, Matrix *result,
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
  HostState *state = host.store;
  if (state == nullptr || host.entries == nullptr) return fail("no module is loaded");
  if (state->in_call) return fail("a function call is already in progress");

  const int number = hostcore::core_function(host, name);
  if (number == 0) return fail("the module registers no function named \"" + std::string(name) + "\"");
  if (argument.has_data && argument.rows >= 0 && argument.cols >= 0 &&
      static_cast<uint64_t>(argument.rows) * static_cast<uint64_t>(argument.cols) >
          argument.values.size()) {
    return fail("the argument holds " + std::to_string(argument.values.size()) +
                " values, fewer than its " + std::to_string(argument.rows) + " x " +
                std::to_string(argument.cols));
  }

  state->in_place = !host.poison && !host.faults.relocate;
  state->spare_values = std::move(previous);
  if (!store_argument(*state, argument)) {
    (void)finish_call(*state);
    return fail("no memory for the argument");
  }
  state->in_call = true;
  int32_t returned = 0;
  const int ran = hostcore::core_call(host, number, &returned, error);
  state->in_call = false;
  if (ran != 0) {
    (void)finish_call(*state);
    return 1;
  }
  if (status != nullptr) *status = returned;

  if (result != nullptr && hostcore::core_result_created(host)) hand_over_result(*state, result);

  const int left = finish_call(*state);
  if (left != 0) {
    host.unreleased_scratch += left;
    if (returned == KELI_STATUS_OK) {
      hostcore::record_fault(host, "scratch block not released: " + std::string(name) +
                                       " returned 0 with " + std::to_string(left) +
                                       " scratch block(s) still live");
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
  hostcore::clear_use_marks(host);
}

}  // namespace refhost

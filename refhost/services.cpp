// What the reference host answers the core for each service once the core
// has checked the module's words: the argument as the caller gave it, the
// fault flags a test sets, and the books (every call, every message, the
// scratch sizes, the trace). Matrix and scratch storage is storage.cpp's.
#include <cstdio>
#include <string>

#include "refhost/host_state.h"

namespace refhost {

hostcore::Argument HostState::argument(int fetch) noexcept {
  const bool lost = host->faults.null_refetch && fetch > 0;
  return hostcore::Argument{argument_values.rows, argument_values.cols, argument_type,
                            lost ? nullptr : argument_values.values};
}

int32_t HostState::check_argument() noexcept { return host->faults.refuse_argument ? 1 : 0; }

double *HostState::result_data() noexcept {
  return host->faults.null_result_data ? nullptr : result.values;
}

bool HostState::grant_table(int32_t bytes) noexcept { return !host->faults.null_allocator && bytes > 0; }

void HostState::served(const ServiceCall &call) noexcept {
  try {
    if (call.group == KELI_GROUP_MATRIX && call.service == KELI_SERVICE_ALLOC)
      host->scratch_sizes.push_back(static_cast<int32_t>(call.args[1]));
    host->calls.push_back(call);
  } catch (...) {
    hostcore::record_fault(*host, "host out of memory: the books could not record a service call");
  }
  if (host->trace != nullptr) {
    try {
      std::fprintf(host->trace, "%s\n", format_service_call(call).c_str());
    } catch (...) {
    }
    std::fflush(host->trace);
  }
}

void HostState::message(const Message &message) noexcept {
  try {
    host->messages.push_back(message);
  } catch (...) {
    hostcore::record_fault(*host, "host out of memory: the books could not record a message");
  }
}

}  // namespace refhost

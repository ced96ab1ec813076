// Registration: the query handler through which the host obtains, in memory
// of its own allocator, the table of function definitions (kind 1) and the
// table of entry points (kind 2).
#pragma once

#include <cstdint>

#include "host/host_abi.h"

extern "C" void *module_query(int32_t kind);

// A new table of `kind` from the host allocator, or null: for kind 1 the
// count and the first definition record, for kind 2 the count and `entries`.
// Any other kind returns null without allocating. When the allocator
// delivers nothing, host_fatal(1016, 0) is raised and null returned.
[[nodiscard]] void *build_registration_table(int32_t kind, int32_t count, const void *definitions,
                                             const keli_entry_fn *entries);

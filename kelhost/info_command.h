// kelhost info: what the module tells its host.
#pragma once

#include <string>

#include "kelhost/exit_codes.h"
#include "kelhost/notes.h"
#include "kelhost/options.h"

namespace kelhost {

// Loads the module as a transform would and appends to *out its path, the
// key text and magic word, its release texts, build date, notice and name,
// and each function with its argument and result counts, one a line.
// Failure::kModuleUnusable, with its sentence in *notes, when it cannot be
// loaded.
[[nodiscard]] Failure describe_module(const Options &options, std::string *out, Notes *notes);

}  // namespace kelhost

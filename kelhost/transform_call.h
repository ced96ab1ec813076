// The second of a transform's three stages (read, call, render): the module
// is loaded, handed the argument, and what it returns is judged. A result
// passes on only when the module returned status 0, kept the host's rules,
// made the shape it promises, the length the input states, and finite
// values from finite input.
#pragma once

#include <string>

#include "kelhost/exit_codes.h"
#include "kelhost/notes.h"
#include "kelhost/options.h"
#include "kelhost/transform_read.h"
#include "refhost/refhost.h"

namespace kelhost {

// Loads the module --module names, else the one kelhost finds (module_path.h),
// into host; *path is the path handed to dlopen. Failure::kModuleUnusable,
// with its sentence in *notes, when it cannot be found or loaded.
[[nodiscard]] Failure open_module(const Options &options, refhost::Host &host, std::string *path,
                                  Notes *notes);

// Calls request.function of the module on request.argument; *result then
// holds the matrix it returned. Otherwise, with every message the module
// raised and one sentence in *notes:
//   kModuleUnusable  the module cannot be loaded or lacks the function
//   kHost            the host could not make the call
//   kModuleStatus    the function returned a status other than 0
//   kMisbehaved      status 0, but the module broke the host's rules or
//                    returned another shape than it promises
//   kNotTheAnswer    status 0, but ifft's signal is not of the length the
//                    input states, or finite input came back with inf or nan
[[nodiscard]] Failure call_module(const Options &options, const Request &request, refhost::Matrix *result,
                                  Notes *notes);

}  // namespace kelhost

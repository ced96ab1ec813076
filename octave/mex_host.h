// The host that the Octave gateway plays for a kelifft module: one module per
// Octave session, loaded by path (dlopen, mcn_main, the image-information
// block, module table, control block, module_query and the two registration
// tables), one host context, and the eight host services served with the MEX
// API.
//
// Matrices: Octave stores them column by column, the module reads and writes
// them row after row. A vector is the same either way and is handed over as it
// is (the argument's own values, the result's own mxArray); a matrix of more
// than one row and column is copied into row order for the module, and a
// result of that shape is written by the module into a buffer that is
// transposed into the output mxArray after a successful call.
//
// Type codes: a real, full double matrix is numeric (a negative code); every
// other class gets a code the module refuses. An empty matrix is an argument
// without a value (null data pointer).
//
// Memory: scratch blocks (host_alloc) are malloc blocks booked per call, and
// every block still live when an entry returns is freed, whatever its status;
// the registration tables are malloc blocks kept until module_unload. Nothing
// in a host service raises an Octave error: a service records what went wrong
// and the gateway raises the error after the entry has returned, so the
// module's own code always runs to its end.
#pragma once

#include <cstdint>
#include <string>

#include "mex.h"

namespace kelioct {

// What one call of a module function left behind.
struct CallOutcome {
  int32_t status = 0;
  mxArray *result = nullptr;  // the function's result on status 0, else null
  // Message pairs the module raised through host_note, in order (at most 4 kept).
  int message_count = 0;
  int32_t messages[4][2] = {};
  // A misbehaviour of the module seen by the host (a sentence), or empty.
  std::string fault;
  // The host could not prepare the argument (no memory for its row-order copy).
  bool no_argument_memory = false;
};

// Loads the module at path unless one is loaded already. Returns 0, or
// nonzero with a sentence naming the path in *error.
[[nodiscard]] int module_load(const std::string &path, std::string *error);

// Unloads the module and frees the registration tables. Safe to call twice.
void module_unload();

// The function number (1, 2, ...) that the module registered for name, or 0.
[[nodiscard]] int module_function(const std::string &name);

// Calls function number `function` with one argument. The module must be loaded.
void module_call(int function, const mxArray *argument, CallOutcome *outcome);

}  // namespace kelioct

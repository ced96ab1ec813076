// The sentences an interpreter's host raises after a call of the module: a
// refusal with the module's messages, and the misbehaviour the core saw.
// The Octave and Python packages word both the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostcore/call_books.h"
#include "hostcore/host_core.h"

namespace hostcore {

// The sentence for a status other than 0: status_text (what the host says
// of the status, usually describe_status), then for the memory status and a
// known transform length (length > 0; rows for IFFT's half spectrum) the
// longest length that can be had, then " (status N)", then every message
// the module raised in the call.
[[nodiscard]] std::string refusal_sentence(const std::string &status_text, int32_t status,
                                           std::size_t length, std::size_t rows,
                                           const MessageBooks &messages);

// Every misbehaviour the core saw since it was last cleared, joined with
// "; " ("" when none); clears them.
[[nodiscard]] std::string take_faults(Core &core);

// Every misbehaviour of the call core_call just ran, in one sentence ("" for
// none); clears the core's: core_call's own error when it returned ran != 0,
// then the faults the core saw, or, for a clean status 0, that the module
// created no result.
[[nodiscard]] std::string call_faults(Core &core, int ran, int32_t status, const std::string &error);

}  // namespace hostcore

// IFFT's length. See length_check.h.
#include "octave/length_check.h"

#include <octave/oct.h>

#include <string>

#include "hostcore/length_limit.h"
#include "hostcore/messages.h"

namespace kelioct {

// Forwards to hostcore::ifft_length, so IFFT predicts the length the same way the host core does.
std::size_t made_length(std::size_t rows, double last_imaginary) {
  return hostcore::ifft_length(rows, last_imaginary);
}

void check_length(std::size_t wanted, std::size_t made, std::size_t rows) {
  // A matching length returns quietly; otherwise error_with_id raises kelifft:length and does not
  // return.
  if (made == wanted) return;
  const std::string text = hostcore::length_mismatch(wanted, made, rows);
  error_with_id("kelifft:length", "%s", text.c_str());
}

}  // namespace kelioct

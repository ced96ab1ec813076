// The host's words for what the module reports: the status codes of the
// functions and the message pairs of host_note and host_fatal.
#include "refhost/messages.h"

#include <string>

#include "host/host_abi.h"

namespace refhost {

std::string describe_status(const std::string &function, int32_t status) {
  const std::string &f = function;
  const bool fft = function == "FFT";
  const bool ifft = function == "IFFT";
  switch (status) {
    case KELI_STATUS_OK:
      return f + " succeeded";
    case KELI_STATUS_NO_MEMORY:
      return f + " could not obtain memory for its result or scratch block (or the length is too large)";
    case KELI_STATUS_NO_DATA:
      return "the argument of " + f + " has no value";
    case KELI_STATUS_SHAPE:
      if (fft) return "FFT needs one real vector of at least 2 values";
      if (ifft) {
        return "IFFT needs a matrix of 2 columns (real and imaginary parts); with one row its "
               "imaginary part must be zero";
      }
      return f + " was given an argument of the wrong shape";
    case KELI_STATUS_NOT_NUMERIC:
      return f + " needs a numeric matrix";
    case KELI_STATUS_REFUSED:
      return "the host refused the argument of " + f;
    case KELI_STATUS_BOUND:
      if (fft) {
        return "FFT could not form the power-of-two length for its transform, or a transform "
               "kernel refused that length";
      }
      if (ifft) return "IFFT could not form the power-of-two length for its transform";
      break;
    case KELI_STATUS_KERNEL:
      return "a transform kernel of " + f + " failed";
    case KELI_STATUS_INVERSE_KERNEL:
      if (ifft) return "the transform kernel of IFFT refused the length of its transform";
      break;
    default:
      break;
  }
  return f + " failed with status " + std::to_string(status);
}

std::string describe_message(int32_t code_a, int32_t code_b) {
  if (code_a == KELI_MSG_KERNEL_A && code_b == KELI_MSG_KERNEL_B) return "the transform kernel failed";
  if (code_a == KELI_MSG_NO_TABLE_A && code_b == KELI_MSG_NO_TABLE_B)
    return "no memory for the module's registration tables";
  return "unknown message (" + std::to_string(code_a) + ", " + std::to_string(code_b) + ")";
}

}  // namespace refhost

// The host's words for what the module reports: the status codes of the
// functions and the message pairs of host_note and host_fatal.
#include "hostcore/messages.h"

#include <charconv>
#include <string>

#include "host/host_abi.h"
#include "hostcore/input_limit.h"

namespace hostcore {

// Each status has its own case. A code with no wording for this function (BOUND outside FFT and
// IFFT, INVERSE_KERNEL outside IFFT) or with no case at all falls to the generic sentence with its
// number. For example, FFT with INVERSE_KERNEL gives "FFT failed with status" followed by that
// code.
std::string describe_status(const std::string &function, int32_t status) {
  const std::string &f = function;
  // Only the exact names "FFT" and "IFFT" get the function-specific shape and bound wordings; any
  // other name gets the general ones.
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

// Each pair is matched as a whole, so a known code_a with any other code_b is reported as unknown,
// with both numbers.
std::string describe_message(int32_t code_a, int32_t code_b) {
  if (code_a == KELI_MSG_KERNEL_A && code_b == KELI_MSG_KERNEL_B) return "the transform kernel failed";
  if (code_a == KELI_MSG_NO_TABLE_A && code_b == KELI_MSG_NO_TABLE_B)
    return "no memory for the module's registration tables";
  return "unknown message (" + std::to_string(code_a) + ", " + std::to_string(code_b) + ")";
}

namespace {

// Three significant digits: enough to compare a magnitude with its limit.
std::string shortest(double v) {
  // At three significant digits, any double's general form, sign and exponent included, fits well
  // within 32 bytes.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 3).ptr;
  return std::string(buffer, end);
}

}  // namespace

// The explanation depends on rows and wanted, not on made. One row always makes one value.
// Otherwise both 2 rows - 1 and 2 rows - 2 are named. For rows = 5 and wanted 9, the sentence
// explains that a zero last imaginary part makes 8 instead.
std::string length_mismatch(std::size_t wanted, std::size_t made, std::size_t rows) {
  const std::string head = "the spectrum is of a signal of " + std::to_string(wanted) +
                           " values, but IFFT returned " + std::to_string(made) + ": ";
  // One row is the spectrum of one value, whatever its imaginary part.
  if (rows == 1) return head + "from 1 row the module makes 1 value, so this spectrum does not fit that length";
  const std::string lengths = "from " + std::to_string(rows) + " rows the module makes " +
                              std::to_string(2 * rows - 1) + " values when the last imaginary part is "
                              "nonzero and " + std::to_string(2 * rows - 2) + " when it is zero, so ";
  // Only the odd length the rows can hold is lost to a zero last imaginary part.
  if (wanted == 2 * rows - 1)
    return head + lengths +
           "an odd length whose last imaginary part is exactly 0 cannot be told from the even length one "
           "shorter; the module cannot give these " + std::to_string(wanted) + " values back (an even "
           "length, e.g. the signal with a zero appended, can)";
  // Any wanted other than 2 rows - 1, including 2 rows - 2, gets this plain sentence.
  return head + lengths + "this spectrum does not fit that length";
}

// Both magnitudes go through shortest, so the input's largest value and the input_limit(n)
// estimate print to the same three digits for comparison.
std::string overflow_sentence(const std::string &function, double largest_input, std::size_t n) {
  return function + " of length " + std::to_string(n) + " overflowed: finite input of magnitude up to " +
         shortest(largest_input) + " gave inf or nan; at this length the module takes input up to about " +
         shortest(input_limit(n)) + " (README, \"Largest input\"): scale the input down";
}

}  // namespace hostcore

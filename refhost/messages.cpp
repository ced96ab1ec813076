// The host's words for what the module reports: status codes of the
// functions, the message pairs of host_note and host_fatal, and one line per
// service call for traces.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "refhost/refhost.h"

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

namespace {

// How a service's words read: 'i' an int (decimal), 'p' an address (hex, or
// "null"), 'x' a word of a service this host does not know (hex).
struct ServiceShape {
  const char *name;
  int32_t group;
  int32_t service;
  const char *arguments;
  char result;
};

constexpr ServiceShape kShapes[] = {
#define REFHOST_SHAPE(name, id, group, service, arguments, result) \
  {#name, group, service, arguments, result},
    KELI_HOST_STUBS(REFHOST_SHAPE)
#undef REFHOST_SHAPE
};

std::string word_text(intptr_t word, char kind) {
  char text[32];
  if (kind == 'p' || kind == 'x') {
    if (word == 0 && kind == 'p') return "null";
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, static_cast<uintptr_t>(word));
  } else {
    // An int travels sign-extended: its low 32 bits are the value.
    std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(word));
  }
  return text;
}

}  // namespace

std::string format_service_call(const ServiceCall &call) {
  const ServiceShape *shape = nullptr;
  for (const ServiceShape &candidate : kShapes)
    if (candidate.group == call.group && candidate.service == call.service) shape = &candidate;

  std::string line = std::to_string(call.group) + "/" + std::to_string(call.service) + " ";
  const char *arguments = shape != nullptr ? shape->arguments : "xxxxx";
  line += shape != nullptr ? shape->name : "unexpected_service";
  line += "(";
  for (int i = 0; arguments[i] != '\0'; ++i) {
    if (i != 0) line += ", ";
    line += word_text(call.args[i], arguments[i]);
  }
  line += ") -> ";
  line += word_text(call.result, shape != nullptr ? shape->result : 'x');
  return line;
}

}  // namespace refhost

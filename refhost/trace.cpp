// One line of text per service call, for traces: the service's name and its
// words read as the service table says they are.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "refhost/refhost.h"

namespace refhost {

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

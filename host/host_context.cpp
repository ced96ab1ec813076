#include "host/host_context.h"

#include <cstring>

#include "host/host_abi.h"

namespace {
void *g_host_context = nullptr;  // constant-initialised: loading runs nothing
}  // namespace

void set_host_context(void *context) { g_host_context = context; }

intptr_t host_context_word(int index) {
  intptr_t word;
  std::memcpy(&word, static_cast<const char *>(g_host_context) + index * KELI_WORD,
              sizeof word);
  return word;
}

double host_error_value() {
  const char *record = reinterpret_cast<const char *>(host_context_word(KELI_CTX_HOST_RECORD));
  double value;
  std::memcpy(&value, record + KELI_HOST_ERROR_VALUE, sizeof value);
  return value;
}

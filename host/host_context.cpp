/*
 * Holds the module's host context pointer and reads the host error value, a double, out of the
 * host record.
 */
#include "host/host_context.h"

#include <cstring>

void *g_host_context = nullptr;  // constant-initialised: loading runs nothing

void set_host_context(void *context) { g_host_context = context; }

double host_error_value() {
  const char *record = reinterpret_cast<const char *>(host_context_word(KELI_CTX_HOST_RECORD));
  double value;
  std::memcpy(&value, record + KELI_HOST_ERROR_VALUE, sizeof value);
  return value;
}

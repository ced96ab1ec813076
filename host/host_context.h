// The module-wide host context: the pointer that the host hands to mcn_main.
// It is the module's only state. mcn_main writes it before anything else runs;
// the bridge stubs, the registration and guarded_pow only read it.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host_abi.h"

// The context itself, for host_context_word below; written only through
// set_host_context. Constant-initialised: loading the module runs nothing.
extern void *g_host_context;

void set_host_context(void *context);

// Word `index` of the host context (see KELI_CTX_* in host_abi.h). Inline:
// every bridge stub reads two words, and a call out of line for each took
// one to two nanoseconds of every service call.
inline intptr_t host_context_word(int index) {
  intptr_t word;
  std::memcpy(&word, static_cast<const char *>(g_host_context) + index * KELI_WORD, sizeof word);
  return word;
}

// The host error value: the double at byte 368 of the host record (word 9).
double host_error_value();

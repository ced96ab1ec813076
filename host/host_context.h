// The module-wide host context: the pointer that the host hands to mcn_main.
// It is the module's only state. mcn_main writes it before anything else runs;
// the bridge stubs, the registration and guarded_pow only read it.
#pragma once

#include <cstdint>

void set_host_context(void *context);

// Word `index` of the host context (see KELI_CTX_* in host_abi.h).
intptr_t host_context_word(int index);

// The host error value: the double at byte 368 of the host record (word 9).
double host_error_value();

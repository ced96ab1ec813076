// The module's one export. The host calls it first with its host context; the
// module keeps the context for every later host call and answers with its
// image-information block. A further call keeps the new context.
#include <cstdint>

#include "host/host_context.h"
#include "module/records.h"

extern "C" __attribute__((visibility("default"))) const void *mcn_main(void *host_context,
                                                                        uint32_t /*unused*/) {
  set_host_context(host_context);
  return image_information_block();
}

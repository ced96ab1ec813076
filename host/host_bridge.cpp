/*
 * Implements every host stub as one indirect call through the host context. The shared stub table
 * expands into a group and a service constant for each stub. KELI_CALL passes those constants,
 * with the stub's arguments as pointer-sized words, to transfer. transfer marks the group used and
 * calls the routine that the service directory holds. set_host_context must run before any stub.
 */
#include "host/host_bridge.h"

#include "host/host_abi.h"
#include "host/host_context.h"

namespace {

// Group and service of every stub, from the table the hosts share.
#define KELI_STUB_IDS(name, id, group, service, arguments, result) \
  constexpr int32_t name##_group = (group);  \
  constexpr int32_t name##_service = (service);
// Each table row yields name_group and name_service, for example host_alloc_group and
// host_alloc_service; the other columns go unused here.
KELI_HOST_STUBS(KELI_STUB_IDS)
#undef KELI_STUB_IDS

intptr_t word(const void *p) { return reinterpret_cast<intptr_t>(p); }

// Marks the group as used, then transfers to the host routine; its result
// goes straight back.
intptr_t transfer(int32_t group, int32_t service, intptr_t w1 = 0, intptr_t w2 = 0,
                  intptr_t w3 = 0, intptr_t w4 = 0, intptr_t w5 = 0) {
  auto *marks = reinterpret_cast<unsigned char *>(host_context_word(KELI_CTX_USE_MARKS));
  // The mark is written before the routine runs, so it is set even when the routine does not
  // return.
  marks[group] = 1;
  auto *const *directory =
      reinterpret_cast<void *const *const *>(host_context_word(KELI_CTX_SERVICE_DIRECTORY));
  void *const *table = directory[group];
  auto routine = reinterpret_cast<keli_host_routine>(table[service]);
  return routine(group, service, table, w1, w2, w3, w4, w5);
}

}  // namespace

// Words a stub does not pass stay 0: host_result_data sends only number, so w2 to w5 are 0.
#define KELI_CALL(name, ...) transfer(name##_group, name##_service, __VA_ARGS__)

void host_get_argument(int32_t argument, int32_t *rows, int32_t *cols, int32_t *type,
                       double **data) {
  KELI_CALL(host_get_argument, argument, word(rows), word(cols), word(type), word(data));
}

int32_t host_check_argument(int32_t argument) {
  return static_cast<int32_t>(KELI_CALL(host_check_argument, argument));
}

double *host_create_result(int32_t number, int32_t rows, int32_t cols) {
  return reinterpret_cast<double *>(KELI_CALL(host_create_result, number, rows, cols));
}

double *host_result_data(int32_t number) {
  return reinterpret_cast<double *>(KELI_CALL(host_result_data, number));
}

void host_alloc(double **block, int32_t byte_count) {
  // The address of the caller's pointer goes over, so the host can store the new block into it.
  KELI_CALL(host_alloc, word(block), byte_count);
}

void host_free(double **block) { KELI_CALL(host_free, word(block)); }

void host_note(int32_t code_a, int32_t code_b) { KELI_CALL(host_note, code_a, code_b); }

void host_fatal(int32_t code_a, int32_t code_b) { KELI_CALL(host_fatal, code_a, code_b); }

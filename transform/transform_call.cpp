/*
 * Shared host steps for both entries: fetch_numeric_argument reads the argument's shape and values
 * once, and begin_transform, run after the result exists, plans the transform, allocates a single
 * scratch block, carves it into the plan's arrays and fetches the result and argument pointers
 * again.
 */
#include "transform/transform_call.h"

#include "host/host_abi.h"
#include "host/host_bridge.h"

int32_t fetch_numeric_argument(int32_t argument, int32_t *rows, int32_t *cols,
                               const double **data) {
  int32_t type = 0;
  double *values = nullptr;
  host_get_argument(argument, rows, cols, &type, &values);
  *data = values;
  // The null check comes before the type check, so an argument without values reports no data
  // whatever its type.
  if (values == nullptr) return KELI_STATUS_NO_DATA;
  // Only a negative type code passes as numeric.
  if (type >= 0) return KELI_STATUS_NOT_NUMERIC;
  return KELI_STATUS_OK;
}

const double *refetch_argument(int32_t argument) {
  int32_t rows = 0, cols = 0, type = 0;
  double *values = nullptr;
  host_get_argument(argument, &rows, &cols, &type, &values);
  return values;
}

int32_t begin_transform(int32_t argument, int n, transform_call *call) {
  const int planned = plan_transform(n, &call->plan);
  if (planned == kPlanBoundFailed) return KELI_STATUS_BOUND;
  if (planned == kPlanTooLong) return KELI_STATUS_NO_MEMORY;  // no block of that size

  // Nulled first, so a failed host_alloc that leaves it unwritten is still caught below.
  call->block = nullptr;
  host_alloc(&call->block, call->plan.byte_count);
  if (call->block == nullptr) return KELI_STATUS_NO_MEMORY;

  // Example: n = 1000 is even with E = 1024, so u = 1024 and work_re starts at block + 2048.
  const int32_t u = call->plan.array_length;
  const bool work = call->plan.arrays == 4;
  call->re = call->block;
  call->im = call->block + u;
  call->work_re = work ? call->block + 2 * u : nullptr;
  call->work_im = work ? call->block + 3 * u : nullptr;

  call->result = host_result_data(1);
  call->argument = refetch_argument(argument);
  // A host that lost the result or the argument meanwhile: nothing is read
  // or written, and the block goes back before the failure is reported.
  const int32_t lost = call->result == nullptr     ? KELI_STATUS_NO_MEMORY
                       : call->argument == nullptr ? KELI_STATUS_NO_DATA
                                                   : KELI_STATUS_OK;
  if (lost != KELI_STATUS_OK) host_free(&call->block);
  return lost;
}

// Overlays im[0] on the Nyquist slot re[half]; callers apply it to a copy of the call.
void adjoin_arrays(transform_call *call, int half) { call->im = call->re + half; }

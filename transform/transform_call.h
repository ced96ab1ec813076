// The steps with the host that "FFT" and "IFFT" share: fetching the argument,
// and, once the result exists, planning the transform and obtaining its one
// scratch block. A transform_call holds that block, divided into the plan's
// arrays (real, imaginary, then the two chirp-z work arrays), the result's
// values and the argument's values as the host delivers them after the
// allocation.
#pragma once

#include <cstdint>

#include "transform/transform_method.h"

struct transform_call {
  transform_plan plan;
  double *block;           // from host_alloc; the caller releases it with host_free
  double *re;              // the block's arrays, array_length doubles each
  double *im;
  double *work_re;         // null for two-array plans
  double *work_im;
  double *result;          // the result's values, from host_result_data(1)
  const double *argument;  // the argument's values, from a second fetch
};

// First fetch of the argument: its shape and values. Returns
// KELI_STATUS_NO_DATA when it has no value, KELI_STATUS_NOT_NUMERIC when it
// is not a numeric matrix, else KELI_STATUS_OK.
[[nodiscard]] int32_t fetch_numeric_argument(int32_t argument, int32_t *rows, int32_t *cols,
                                             const double **data);

// The argument's values as the host delivers them now: result creation and
// allocation may have moved them since the first fetch.
[[nodiscard]] const double *refetch_argument(int32_t argument);

// Plans the transform of length n, obtains its scratch block, then takes the
// result's values and the argument afresh, since host_alloc may have moved
// both. Returns KELI_STATUS_OK; KELI_STATUS_BOUND when the power-of-two bound
// cannot be formed; KELI_STATUS_NO_MEMORY when the block is too large for a
// 32-bit byte count, the host has none, or host_result_data gives no values;
// KELI_STATUS_NO_DATA when the second fetch finds the argument without data.
// Only on OK is there a block (a block obtained before a failure is freed).
[[nodiscard]] int32_t begin_transform(int32_t argument, int n, transform_call *call);

// For a path of the power-of-two method that leaves the Nyquist slot at
// re/im[half] unused: the imaginary array then starts right after the real
// array's `half` values, so that both arrays keep the block's alignment
// (a host's 64-byte-aligned block keeps every vector load within a cache
// line, which long transforms gain by: (docs/benchmarks.md, "Why the kernels are shaped so")).
void adjoin_arrays(transform_call *call, int half);

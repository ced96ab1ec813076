// What one call of "FFT" or "IFFT" holds once its transform is planned: the
// one scratch block from the host, divided into the plan's arrays (real,
// imaginary, then the two chirp-z work arrays), the result's values and the
// argument's values as the host delivers them after the allocation.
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

// Plans the transform of length n, obtains its scratch block, then takes the
// result's values and the argument afresh, since host_alloc may have moved
// both. Returns KELI_STATUS_OK; KELI_STATUS_BOUND when the power-of-two bound
// cannot be formed; KELI_STATUS_NO_MEMORY when the block is too large for a
// 32-bit byte count or the host has none. Only on OK is there a block.
[[nodiscard]] int32_t begin_transform(int32_t argument, int n, transform_call *call);

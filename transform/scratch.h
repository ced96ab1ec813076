// The one scratch block of an entry call, divided into the arrays of its
// transform plan: real, imaginary, then the two chirp-z work arrays.
#pragma once

#include "transform/transform_method.h"

struct scratch_arrays {
  double *re;
  double *im;
  double *work_re;  // null for two-array plans
  double *work_im;
};

inline scratch_arrays split_scratch(double *block, const transform_plan &plan) {
  const int32_t u = plan.array_length;
  const bool work = plan.arrays == 4;
  return {block, block + u, work ? block + 2 * u : nullptr, work ? block + 3 * u : nullptr};
}

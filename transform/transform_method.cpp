#include "transform/transform_method.h"

#include <bit>
#include <cmath>

#include "numeric/guarded_pow.h"

namespace {

constexpr double kInvLn2 = 1.4426950408889634;      // 3FF71547652B82FE  1/ln 2
constexpr double kNudge = 1.110223024625157e-16;    // 3CA0000000000002  just above 2^-53
static_assert(std::bit_cast<uint64_t>(kInvLn2) == 0x3FF71547652B82FEu);
static_assert(std::bit_cast<uint64_t>(kNudge) == 0x3CA0000000000002u);

}  // namespace

int pow2_bound(int n, int32_t *bound) {
  // The nudge keeps exact powers of two from rounding up to the next one.
  const double t = guarded_log(static_cast<double>(n)) * kInvLn2 - kNudge;
  double c = std::nearbyint(t);
  if (c < t) c = c + 1.0;
  int err = 0;
  const double p = guarded_pow(2.0, c, &err);
  if (err != 0) return err;
  *bound = static_cast<int32_t>(std::ceil(p - kNudge));
  return 0;
}

int plan_transform(int n, transform_plan *plan) {
  if (n > kMaxTransformLength) return kPlanTooLong;
  int32_t bound = 0;
  if (n <= kIntegerBoundLimit || (n & (n - 1)) == 0) {
    bound = static_cast<int32_t>(pow2_ceiling(n));
  } else if (pow2_bound(n, &bound) != 0) {
    return kPlanBoundFailed;
  }
  const transform_size size = size_transform(n, bound);
  // The byte count is a signed 32-bit value for the host: refuse what would wrap.
  if (size.byte_count > INT32_MAX) return kPlanTooLong;
  *plan = {size.method, bound, size.arrays, static_cast<int32_t>(size.array_length),
           static_cast<int32_t>(size.byte_count)};
  return kPlanOk;
}

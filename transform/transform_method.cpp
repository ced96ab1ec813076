#include "transform/transform_method.h"

#include <bit>
#include <cmath>

#include "numeric/guarded_pow.h"

namespace {

constexpr double kInvLn2 = 1.4426950408889634;      // 3FF71547652B82FE  1/ln 2
constexpr double kNudge = 1.110223024625157e-16;    // 3CA0000000000002  just above 2^-53
static_assert(std::bit_cast<uint64_t>(kInvLn2) == 0x3FF71547652B82FEu);
static_assert(std::bit_cast<uint64_t>(kNudge) == 0x3CA0000000000002u);

// Arrays and array length of each method; the length is np (per_bound 0) or
// per_bound * E.
struct method_row {
  int32_t arrays;
  int32_t per_bound;
};
constexpr method_row kMethods[] = {
    {2, 0},  // kMethodDirect: R, I of np
    {2, 0},  // kMethodPow2:   R, I of np (L = n/2, plus the Nyquist slot)
    {4, 1},  // kMethodEven:   R, I, W1, W2 of E (chirp-z of n/2 in length E)
    {4, 2},  // kMethodOdd:    R, I, W1, W2 of 2E (chirp-z of n in length 2E)
};

transform_method choose_method(int n, int32_t bound) {
  if (n < 100 && n % 2 == 1) return kMethodDirect;
  if (n == bound) return kMethodPow2;
  if (n % 2 == 0) return kMethodEven;
  return kMethodOdd;
}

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
  if (pow2_bound(n, &bound) != 0) return kPlanBoundFailed;
  const transform_method method = choose_method(n, bound);
  const method_row &row = kMethods[method];
  const int64_t np = n / 2 + 1;
  const int64_t length = row.per_bound == 0 ? np : int64_t{row.per_bound} * bound;
  // The byte count is a signed 32-bit value for the host: refuse what would wrap.
  const int64_t bytes = int64_t{row.arrays} * length * 8;
  if (bytes > INT32_MAX) return kPlanTooLong;
  *plan = {method, bound, row.arrays, static_cast<int32_t>(length), static_cast<int32_t>(bytes)};
  return kPlanOk;
}

// Guarded power and logarithm, and the power routine beneath them.
//
// Method
//   guarded_pow decides the special cases in a fixed order, then forms
//   t = (ln|x| * y) * (1 + 3*2^-52) and tests it against the overflow and
//   underflow limits before any power is formed. Integer exponents whose
//   result lies between 2^-104 and 2^104 are worked by square-and-multiply;
//   everything else goes to pow_core.
//
// Special cases (tested in this order; the first that applies decides)
//   1. x = +-0: y > 0 gives +0.0; otherwise code 3.
//   2. y = 1 gives x; y = 0 gives 1.0, whatever x.
//   3. y is an integer when |y| < 2147483647 and |y| equals its truncation
//      to a 32-bit int; odd when that int is odd.
//   4. x < 0 and y not an integer: code 2.
//   5. |x| = 1: -1.0 for x < 0 and y odd, else 1.0.
//   6. |y| >= 2^512 (near enough): overflow (code 1) when |x| > 1 and y > 0
//      agree, else +0.0.
//   7-9. t >= ln(DBL_MAX): code 1; t <= about ln(DBL_MIN): +0.0, also for
//      results a subnormal could still hold.
//   10-12. square-and-multiply or pow_core, then the sign of an odd power of
//      a negative base.
//   Every failure returns the host error value; no trap, no message.
//
// Accuracy
//   Square-and-multiply is exact for the powers of two the transform entries
//   ask for (2^1 ... 2^30); pow_core is the C library's pow, correctly
//   rounded or within an ulp on glibc.
#include "numeric/guarded_pow.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "host/host_context.h"

namespace {

constexpr double kIntLimit = 2147483647.0;              // 41DFFFFFFFC00000  2^31 - 1
constexpr double kHugeExponent = 1.3407807929942596e154;  // 5FEFFFFFFFFFFFFF  largest below 2^512
constexpr double kLogScale = 1.0000000000000007;        // 3FF0000000000003  1 + 3*2^-52
constexpr double kLnMax = 709.782712893384;             // 40862E42FEFA39EF  ln(DBL_MAX)
constexpr double kLnMin = -708.3964185;                 // C086232BDD76683C  about ln(DBL_MIN)
constexpr double kSquaringLimit = 72.0873067782343;     // 405205966F2B4F12  104 ln 2
constexpr double kOverflowSeed = 1.3407807929943e+154;  // 5FF0000000000087  just above 2^512
constexpr uint64_t kLogNanBits = 0xFFFFD10000000000u;   // negative quiet NaN

// The decimal constants must carry exactly the bits written beside them.
static_assert(std::bit_cast<uint64_t>(kIntLimit) == 0x41DFFFFFFFC00000u);
static_assert(std::bit_cast<uint64_t>(kHugeExponent) == 0x5FEFFFFFFFFFFFFFu);
static_assert(std::bit_cast<uint64_t>(kLogScale) == 0x3FF0000000000003u);
static_assert(std::bit_cast<uint64_t>(kLnMax) == 0x40862E42FEFA39EFu);
static_assert(std::bit_cast<uint64_t>(kLnMin) == 0xC086232BDD76683Cu);
static_assert(std::bit_cast<uint64_t>(kSquaringLimit) == 0x405205966F2B4F12u);
static_assert(std::bit_cast<uint64_t>(kOverflowSeed) == 0x5FF0000000000087u);

// Each failure exit of guarded_pow goes through here: the code, and the
// value the host supplies in place of the power.
double pow_fail(int code, int *err) {
  *err = code;
  return host_error_value();
}

// |x|^a for a 32-bit integer a >= 0, lowest bit first.
double pow_by_squaring(double b, int32_t a) {
  double r = 1.0;
  uint32_t bits = static_cast<uint32_t>(a);
  for (;;) {
    if (bits & 1u) r = r * b;
    bits >>= 1;
    if (bits == 0) break;
    b = b * b;
  }
  return r;
}

}  // namespace

double pow_core(double x, double y) { return std::pow(x, y); }

double guarded_log(double x) {
  if (x > 0) return std::log(x);
  // Domain failure: raise the overflow condition (it traps only where the
  // host has unmasked overflow), then hand back the agreed NaN.
  volatile double h = kOverflowSeed;
  volatile double overflow = h * 0.1 * h * h;
  (void)overflow;
  return std::bit_cast<double>(kLogNanBits);
}

double guarded_pow(double x, double y, int *err) {
  // 1. zero base
  if (x == 0.0) {
    if (y > 0.0) {
      *err = kPowOk;
      return 0.0;
    }
    return pow_fail(kPowZero, err);
  }
  // 2. trivial exponents
  if (y == 1.0) {
    *err = kPowOk;
    return x;
  }
  if (y == 0.0) {
    *err = kPowOk;
    return 1.0;
  }
  // 3. classify y: 0 not an integer, 1 odd integer, 2 even integer
  const double a = std::fabs(y);
  int32_t ia = 0;
  bool integer = false;
  if (a < kIntLimit) {
    ia = static_cast<int32_t>(a);  // truncation toward zero
    integer = (a == static_cast<double>(ia));
  }
  const bool odd = integer && (ia & 1);
  const double ax = std::fabs(x);
  // 4. negative base needs an integer exponent
  if (x < 0.0 && !integer) return pow_fail(kPowNegative, err);
  // 5. unit base
  if (ax == 1.0) {
    *err = kPowOk;
    return (x < 0.0 && odd) ? -1.0 : 1.0;
  }
  // 6. exponents too large for a logarithm to decide
  if (a >= kHugeExponent) {
    if ((ax > 1.0) == (y > 0.0)) return pow_fail(kPowOverflow, err);
    *err = kPowOk;
    return 0.0;
  }
  // 7. range of the result, from its logarithm
  *err = kPowOk;
  const double t = (guarded_log(ax) * y) * kLogScale;
  // 8. overflow
  if (t >= kLnMax) return pow_fail(kPowOverflow, err);
  // 9. underflow, whatever the sign of x
  if (t <= kLnMin) return 0.0;
  // 10-11. the power of |x|
  double r;
  if (integer && std::fabs(t) < kSquaringLimit) {
    r = pow_by_squaring(ax, ia);
    if (y < 0.0) r = 1.0 / r;
  } else {
    r = pow_core(ax, y);
  }
  // 12. an odd power of a negative base is negative
  return (x < 0.0 && odd) ? -r : r;
}

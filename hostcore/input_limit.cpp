/*
 * Turns a transform length into an input-magnitude estimate. size_transform picks n's method and
 * array length, and the largest double is divided by that method's growth factor times n.
 */
#include "hostcore/input_limit.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "transform/transform_method.h"

namespace hostcore {

static_assert(std::size(kGrowth) == std::size(kMethodRows), "one growth factor for each method");

double input_limit(std::size_t n) {
  const auto length = static_cast<int64_t>(n);
  const transform_size size = size_transform(length, pow2_ceiling(length));
  // A row with a nonzero per_bound is taken as chirp-z, whose intermediates also scale with the
  // chirp-z array length, so that length joins the divisor.
  const bool chirp = kMethodRows[size.method].per_bound != 0;
  const double growth = kGrowth[size.method] * static_cast<double>(n) *
                        (chirp ? static_cast<double>(size.array_length) : 1.0);
  return std::numeric_limits<double>::max() / growth;
}

}  // namespace hostcore

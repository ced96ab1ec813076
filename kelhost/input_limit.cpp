#include "kelhost/input_limit.h"

#include <bit>
#include <limits>

namespace kelhost {

double input_limit(std::size_t n) {
  const double largest = std::numeric_limits<double>::max();
  const double length = static_cast<double>(n);
  // The module's choice of method by n (README, "Under the hood"), with E
  // the smallest power of two not below n.
  const double bound = static_cast<double>(std::bit_ceil(n));
  if (n % 2 == 1 && n < 100) return largest / (1.5 * length);     // direct sums
  if (std::has_single_bit(n)) return largest / (2.5 * length);    // radix-4/radix-2
  if (n % 2 == 0) return largest / (1.25 * length * bound);        // chirp-z of n/2 in length E
  return largest / (1.5 * length * 2.0 * bound);                   // chirp-z of n in length 2E
}

}  // namespace kelhost

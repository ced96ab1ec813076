/*
 * Gives the length IFFT makes from its rows, and the refusal sentence for a length the module's
 * method table cannot fit, naming n's kind and its longest length.
 */
#include "hostcore/length_limit.h"

#include <cstdint>
#include <string>

#include "transform/transform_method.h"

namespace hostcore {

std::size_t ifft_length(std::size_t rows, double last_imaginary) {
  if (rows <= 1) return 1;
  // Both comparisons are false for NaN, so NaN takes the zero path. For example, 5 rows give 9
  // values for a nonzero part and 8 otherwise.
  const bool nonzero = last_imaginary < 0.0 || last_imaginary > 0.0;  // NaN counts as zero
  return 2 * rows - (nonzero ? 1 : 2);
}

std::string length_refusal(std::size_t n, std::size_t rows) {
  // Lengths 0 and 1 are never refused here.
  if (n < 2 || transform_fits(static_cast<int64_t>(n))) return "";
  const transform_length_kind kind = length_kind(static_cast<int64_t>(n));
  const char *words = kind == kLengthOdd            ? "of odd length"
                      : kind == kLengthEvenNotPow2 ? "of even length other than a power of two"
                                                   : "when the length is a power of two";
  const std::string limit = std::to_string(longest_transform(kind)) + " values " + words +
                            " (its working arrays must fit in 2 GiB";
  const std::string pow2 = kind == kLengthPow2 ? ")" : "; powers of two up to " +
                                                         std::to_string(longest_transform(kLengthPow2)) + ")";
  // rows == 0 selects the FFT sentence. The IFFT sentence reads from n's parity whether n came
  // from 2 rows - 1 or 2 rows - 2.
  if (rows == 0) return "FFT takes at most " + limit + pow2 + ", and the input holds " + std::to_string(n);
  return "IFFT makes at most " + limit + pow2 + ", and these " + std::to_string(rows) + " rows make " +
         std::to_string(n) + " (2 x rows - " + (n % 2 == 1 ? "1: the last imaginary part is nonzero)"
                                                            : "2: the last imaginary part is zero)");
}

}  // namespace hostcore

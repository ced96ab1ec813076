#include "kelhost/spectrum_rows.h"

#include <cmath>

namespace kelhost {

std::vector<double> spectrum_rows(std::span<const double> spectrum, std::size_t n, double rate) {
  const std::size_t rows = spectrum.size() / 2;
  std::vector<double> table(rows * 5);
  for (std::size_t k = 0; k < rows; ++k) {
    const double re = spectrum[2 * k];
    const double im = spectrum[2 * k + 1];
    double *row = table.data() + 5 * k;
    row[0] = static_cast<double>(k) * rate / static_cast<double>(n);
    row[1] = re;
    row[2] = im;
    row[3] = std::hypot(re, im);
    row[4] = std::atan2(im, re);
  }
  return table;
}

}  // namespace kelhost

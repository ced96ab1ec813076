#include "kelhost/spectrum_rows.h"

#include <algorithm>
#include <cmath>

namespace kelhost {

std::vector<std::string_view> row_names(const RowRules &rules) {
  std::string_view value = "magnitude";
  if (rules.scale == Scale::kAmplitude) value = rules.db ? "amplitude_db" : "amplitude";
  if (rules.scale == Scale::kPower) value = rules.db ? "power_db" : "power";
  if (rules.scale == Scale::kRaw && rules.db) value = "magnitude_db";
  return {rules.has_rate ? "freq" : "bin", "re", "im", value, "phase"};
}

double row_frequency(std::size_t k, std::size_t n, double rate) {
  const double frequency = static_cast<double>(k) * rate / static_cast<double>(n);
  if (std::isfinite(frequency)) return frequency;
  // k * rate overflowed on the way; k / n <= 1/2 keeps the product finite.
  return rate * (static_cast<double>(k) / static_cast<double>(n));
}

std::vector<double> spectrum_rows(std::span<const double> spectrum, std::size_t n, const RowRules &rules) {
  const std::size_t rows = spectrum.size() / 2;
  const double sum = rules.window_sum > 0.0 ? rules.window_sum : static_cast<double>(n);
  std::vector<double> table(rows * 5);
  for (std::size_t k = 0; k < rows; ++k) {
    const double re = spectrum[2 * k];
    const double im = spectrum[2 * k + 1];
    double magnitude = std::hypot(re, im);
    if (rules.scale != Scale::kRaw) {
      const bool edge = k == 0 || 2 * k == n;  // DC and, for even n, the Nyquist row
      magnitude = magnitude * (edge ? 1.0 : 2.0) / sum;
    }
    double value = rules.scale == Scale::kPower ? magnitude * magnitude : magnitude;
    if (rules.db) {
      const double decibels = (rules.scale == Scale::kPower ? 10.0 : 20.0) * std::log10(value);
      value = std::isnan(decibels) ? decibels : std::max(decibels, kDbFloor);
    }
    double *row = table.data() + 5 * k;
    row[0] = rules.has_rate ? row_frequency(k, n, rules.rate) : static_cast<double>(k);
    row[1] = re;
    row[2] = im;
    row[3] = value;
    row[4] = std::atan2(im, re);
  }
  return table;
}

}  // namespace kelhost

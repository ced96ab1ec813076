#include "kelhost/spectrum_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelhost {

namespace {

// log10 |X| for finite re and im, also where |X| itself is beyond the
// largest double: halving both parts is exact there.
double log10_magnitude(double re, double im) {
  const double magnitude = std::hypot(re, im);
  if (std::isfinite(magnitude)) return std::log10(magnitude);
  return std::log10(std::hypot(re / 2, im / 2)) + std::log10(2.0);
}

// What row k's fourth column holds, before and after the decibels. The
// plain route is the one the column has always been computed by; where it
// overflows to inf or underflows to 0 and the true value is neither, the
// value is formed from the magnitude's logarithm or in an order that cannot
// overflow on the way.
struct RowValue {
  double value;
  bool beyond;  // the true value exceeds the largest double (never with db)
};

RowValue row_value(double re, double im, bool edge, double sum, const RowRules &rules) {
  const double magnitude = std::hypot(re, im);
  const bool parts_finite = std::isfinite(re) && std::isfinite(im);
  const double factor = edge ? 1.0 : 2.0;  // DC and the Nyquist row hold one of the sine's two halves
  double amplitude = magnitude;
  if (rules.scale != Scale::kRaw) {
    amplitude = magnitude * factor / sum;
    if (parts_finite && std::isinf(amplitude)) {
      // magnitude * 2, or |X| itself, overflowed: divide first (one rounding),
      // then scale by a power of two, which is exact.
      amplitude = std::isfinite(magnitude) ? magnitude / sum * factor
                                           : std::hypot(re / 2, im / 2) / sum * (2 * factor);
    }
  }
  const bool power = rules.scale == Scale::kPower;
  double value = power ? amplitude * amplitude : amplitude;
  if (!rules.db) return {value, parts_finite && std::isinf(value)};

  double decibels = (power ? 10.0 : 20.0) * std::log10(value);
  const bool true_zero = re == 0 && im == 0;
  if (parts_finite && !true_zero && (std::isinf(value) || value == 0)) {
    // 20 log10 of the amplitude whatever the scale: power in dB is the
    // amplitude's dB, and no square is formed that could leave the doubles.
    // Where the amplitude itself left them, from log10 |X| and the scaling.
    if (std::isfinite(amplitude) && amplitude > 0) {
      decibels = 20.0 * std::log10(amplitude);
    } else {
      const double scaling = rules.scale == Scale::kRaw ? 0.0 : std::log10(factor) - std::log10(sum);
      decibels = 20.0 * (log10_magnitude(re, im) + scaling);
    }
  }
  return {std::isnan(decibels) ? decibels : std::max(decibels, kDbFloor), false};
}

std::string shortest(double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 4).ptr;
  return std::string(buffer, end);
}

}  // namespace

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

std::vector<double> spectrum_rows(std::span<const double> spectrum, std::size_t n, const RowRules &rules,
                                  std::string *beyond) {
  const std::size_t rows = spectrum.size() / 2;
  const double sum = rules.window_sum > 0.0 ? rules.window_sum : static_cast<double>(n);
  std::vector<double> table(rows * 5);
  if (beyond != nullptr) beyond->clear();
  for (std::size_t k = 0; k < rows; ++k) {
    const double re = spectrum[2 * k];
    const double im = spectrum[2 * k + 1];
    const bool edge = k == 0 || 2 * k == n;  // DC and, for even n, the Nyquist row
    const RowValue value = row_value(re, im, edge, sum, rules);
    if (value.beyond && beyond != nullptr && beyond->empty()) {
      RowRules in_db = rules;
      in_db.db = true;
      const std::string column(row_names(rules)[3]);
      *beyond = "the " + column + " column of row " + std::to_string(k) +
                " is beyond the largest double (" + column + " in decibels: " +
                shortest(row_value(re, im, edge, sum, in_db).value) + " dB); ask for decibels with --db";
    }
    double *row = table.data() + 5 * k;
    row[0] = rules.has_rate ? row_frequency(k, n, rules.rate) : static_cast<double>(k);
    row[1] = re;
    row[2] = im;
    row[3] = value.value;
    row[4] = std::atan2(im, re);
  }
  return table;
}

}  // namespace kelhost

// The printer: std::to_chars straight into one output buffer, sized once.
#include "kelhost/print_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace kelhost {

namespace {

constexpr int kTextDigits = 10;
// Longest forms: "-1.234567891e-308" (17), "-2.2250738585072014e-308" (24),
// "-0x1.fffffffffffffp-1022" (24).
constexpr std::size_t kMaxChars = 32;

char *text_value(char *at, double v) {
  return std::to_chars(at, at + kMaxChars, v, std::chars_format::general, kTextDigits).ptr;
}

char *csv_value(char *at, double v) { return std::to_chars(at, at + kMaxChars, v).ptr; }

char *hex_value(char *at, double v) {
  if (std::signbit(v)) *at++ = '-';
  const double magnitude = std::fabs(v);
  if (std::isfinite(magnitude)) {
    *at++ = '0';
    *at++ = 'x';
  }
  return std::to_chars(at, at + kMaxChars, magnitude, std::chars_format::hex).ptr;
}

// Every row on its own line, fields separated by separator, no header.
template <typename Convert>
void print_plain(std::size_t columns, std::span<const double> values, char separator,
                 Convert convert, std::string *out) {
  const std::size_t start = out->size();
  out->resize(start + values.size() * (kMaxChars + 1));
  char *at = out->data() + start;
  for (std::size_t i = 0; i < values.size(); ++i) {
    at = convert(at, values[i]);
    *at++ = (i + 1) % columns == 0 ? '\n' : separator;
  }
  out->resize(static_cast<std::size_t>(at - out->data()));
}

// Aligned columns: every value is formatted once into a cell, the widest
// cell of each column fixes its width, then the cells are laid out.
void print_text(std::span<const std::string_view> names, std::span<const double> values,
                std::string *out) {
  const std::size_t columns = names.size();
  const std::size_t rows = values.size() / columns;
  std::vector<char> cells(values.size() * kMaxChars);
  std::vector<unsigned char> lengths(values.size());
  std::vector<std::size_t> widths(columns);
  for (std::size_t c = 0; c < columns; ++c) widths[c] = names[c].size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    char *cell = cells.data() + i * kMaxChars;
    const auto length = static_cast<std::size_t>(text_value(cell, values[i]) - cell);
    lengths[i] = static_cast<unsigned char>(length);
    widths[i % columns] = std::max(widths[i % columns], length);
  }

  std::size_t line_length = 1;  // the new line
  for (std::size_t c = 0; c < columns; ++c) line_length += 2 + widths[c];
  const std::size_t start = out->size();
  out->resize(start + (rows + 1) * line_length);
  char *at = out->data() + start;

  auto field = [&](const char *text, std::size_t length, std::size_t width, const char *lead) {
    std::memcpy(at, lead, 2);
    at += 2;
    std::memset(at, ' ', width - length);
    at += width - length;
    std::memcpy(at, text, length);
    at += length;
  };
  for (std::size_t c = 0; c < columns; ++c)
    field(names[c].data(), names[c].size(), widths[c], c == 0 ? "# " : "  ");
  *at++ = '\n';
  for (std::size_t i = 0; i < values.size(); ++i) {
    field(cells.data() + i * kMaxChars, lengths[i], widths[i % columns], "  ");
    if ((i + 1) % columns == 0) *at++ = '\n';
  }
  out->resize(static_cast<std::size_t>(at - out->data()));
}

}  // namespace

void print_matrix(Format format, std::span<const std::string_view> names,
                  std::span<const double> values, std::string *out) {
  const std::size_t columns = names.size();
  if (columns == 0) return;
  values = values.first(values.size() / columns * columns);  // whole rows only
  switch (format) {
    case Format::kText:
      print_text(names, values, out);
      break;
    case Format::kCsv:
      for (std::size_t c = 0; c < columns; ++c) {
        if (c != 0) *out += ',';
        *out += names[c];
      }
      *out += '\n';
      print_plain(columns, values, ',', csv_value, out);
      break;
    case Format::kHex:
      print_plain(columns, values, ' ', hex_value, out);
      break;
  }
}

}  // namespace kelhost

// The printer: std::to_chars straight into buffers sized once.
#include "kelhost/print_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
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
void print_plain(std::size_t columns, std::span<const double> values, char separator, Convert convert,
                 std::string *out) {
  const std::size_t start = out->size();
  out->resize(start + values.size() * (kMaxChars + 1));
  char *at = out->data() + start;
  for (std::size_t i = 0; i < values.size(); ++i) {
    at = convert(at, values[i]);
    *at++ = (i + 1) % columns == 0 ? '\n' : separator;
  }
  out->resize(static_cast<std::size_t>(at - out->data()));
}

// Aligned columns. Every value is formatted once, back to back; the widest
// value of each column fixes its width; then every line has the same length
// and is laid out in place.
void print_text(std::span<const std::string_view> names, std::span<const double> values,
                std::string_view note, std::string *out) {
  const std::size_t columns = names.size();
  const std::size_t rows = values.size() / columns;

  std::vector<unsigned char> lengths(values.size());
  const auto formatted = std::make_unique_for_overwrite<char[]>(values.size() * kMaxChars + 1);
  std::vector<std::size_t> widths(columns);
  for (std::size_t c = 0; c < columns; ++c) widths[c] = names[c].size();
  char *at = formatted.get();
  for (std::size_t i = 0; i < values.size(); ++i) {
    char *next = text_value(at, values[i]);
    const auto length = static_cast<std::size_t>(next - at);
    lengths[i] = static_cast<unsigned char>(length);
    widths[i % columns] = std::max(widths[i % columns], length);
    at = next;
  }
  std::size_t line_length = 1;  // the new line
  for (std::size_t c = 0; c < columns; ++c) line_length += 2 + widths[c];

  // Each field: two leading characters, blanks up to the width, the text.
  auto field = [](char *to, const char *text, std::size_t length, std::size_t width, const char *lead) {
    std::memcpy(to, lead, 2);
    to += 2;
    std::memset(to, ' ', width - length);
    to += width - length;
    std::memcpy(to, text, length);
    return to + length;
  };
  std::size_t start = out->size();
  out->resize(start + line_length);
  char *line = out->data() + start;
  for (std::size_t c = 0; c < columns; ++c)
    line = field(line, names[c].data(), names[c].size(), widths[c], c == 0 ? "# " : "  ");
  *line = '\n';
  out->append(note);

  start = out->size();
  out->resize(start + rows * line_length);
  line = out->data() + start;
  const char *text = formatted.get();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t length = lengths[i];
    line = field(line, text, length, widths[i % columns], "  ");
    text += length;
    if ((i + 1) % columns == 0) *line++ = '\n';
  }
}

}  // namespace

void print_matrix(Format format, std::span<const std::string_view> names,
                  std::span<const double> values, std::string *out, std::string_view note) {
  const std::size_t columns = names.size();
  if (columns == 0) return;
  values = values.first(values.size() / columns * columns);  // whole rows only
  switch (format) {
    case Format::kText:
      print_text(names, values, note, out);
      break;
    case Format::kCsv:
      for (std::size_t c = 0; c < columns; ++c) {
        if (c != 0) *out += ',';
        *out += names[c];
      }
      *out += '\n';
      out->append(note);
      print_plain(columns, values, ',', csv_value, out);
      break;
    case Format::kHex:
      *out += '#';
      for (std::size_t c = 0; c < columns; ++c) (*out += ' ') += names[c];
      *out += '\n';
      out->append(note);
      print_plain(columns, values, ' ', hex_value, out);
      break;
  }
}

}  // namespace kelhost

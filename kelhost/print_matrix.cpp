// The printer: std::to_chars straight into buffers sized once. A large
// matrix is printed in parts of whole rows, on threads of their own.
#include "kelhost/print_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kelhost/large_buffer.h"
#include "kelhost/parallel.h"

namespace kelhost {

namespace {

constexpr int kTextDigits = 10;
// Longest forms: "-1.234567891e-308" (17), "-2.2250738585072014e-308" (24),
// "-0x1.fffffffffffffp-1022" (24).
constexpr std::size_t kMaxChars = 32;
// Matrices of fewer values are printed on the calling thread.
constexpr std::size_t kValuesPerPart = std::size_t{1} << 16;

// From here on, ten significant digits would round a finite value up to
// 1.797693135e+308, past the largest double, and no reader would take it
// back; such values get their shortest exact form instead.
constexpr double kTextRoundsPastLargest = 1.7976931345e308;

char *text_value(char *at, double v) {
  if (std::isfinite(v) && std::fabs(v) >= kTextRoundsPastLargest) {
    return std::to_chars(at, at + kMaxChars, v).ptr;
  }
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

// The rows [first_row, end_row) of part `part` when rows are shared out
// among `parts`.
struct RowRange {
  std::size_t first;
  std::size_t end;
};
RowRange rows_of_part(std::size_t rows, std::size_t parts, std::size_t part) {
  return {rows * part / parts, rows * (part + 1) / parts};
}

// Every row on its own line, fields separated by separator, no header;
// each line ends with tail (e.g. ",5") when it is not empty.
template <typename Convert>
void print_plain(std::size_t columns, std::span<const double> values, char separator, Convert convert,
                 std::string *out, std::string_view tail = {}) {
  const std::size_t rows = values.size() / columns;
  const std::size_t parts = parts_for(values.size(), kValuesPerPart);
  std::vector<std::string> texts(parts);
  run_parts(parts, [&](std::size_t part) {
    const RowRange range = rows_of_part(rows, parts, part);
    const std::span<const double> mine =
        values.subspan(range.first * columns, (range.end - range.first) * columns);
    std::string &text = parts == 1 ? *out : texts[part];
    const std::size_t start = text.size();
    reserve_large(&text, start + mine.size() * (kMaxChars + 1) + (range.end - range.first) * tail.size());
    text.resize(start + mine.size() * (kMaxChars + 1) + (range.end - range.first) * tail.size());
    char *at = text.data() + start;
    for (std::size_t i = 0; i < mine.size(); ++i) {
      at = convert(at, mine[i]);
      if ((i + 1) % columns == 0) {
        if (!tail.empty()) at = std::copy(tail.begin(), tail.end(), at);
        *at++ = '\n';
      } else {
        *at++ = separator;
      }
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
  });
  if (parts == 1) return;
  std::size_t total = out->size();
  for (const std::string &text : texts) total += text.size();
  reserve_large(out, total);
  for (const std::string &text : texts) out->append(text);
}

// Aligned columns. Every value is formatted once, back to back, in its
// part's buffer; the widest value of each column fixes its width; then
// every line has the same length, so each part lays its rows out in place.
void print_text(std::span<const std::string_view> names, std::span<const double> values,
                std::string_view note, std::string *out) {
  const std::size_t columns = names.size();
  const std::size_t rows = values.size() / columns;
  const std::size_t parts = parts_for(values.size(), kValuesPerPart);

  std::vector<unsigned char> lengths(values.size());
  std::vector<std::unique_ptr<char[]>> formatted(parts);
  std::vector<std::vector<std::size_t>> part_widths(parts, std::vector<std::size_t>(columns, 0));
  run_parts(parts, [&](std::size_t part) {
    const RowRange range = rows_of_part(rows, parts, part);
    const std::size_t first = range.first * columns;
    const std::size_t end = range.end * columns;
    formatted[part] = std::make_unique_for_overwrite<char[]>((end - first) * kMaxChars);
    advise_large(formatted[part].get(), (end - first) * kMaxChars);
    char *at = formatted[part].get();
    std::vector<std::size_t> &widths = part_widths[part];
    for (std::size_t i = first; i < end; ++i) {
      char *next = text_value(at, values[i]);
      const auto length = static_cast<std::size_t>(next - at);
      lengths[i] = static_cast<unsigned char>(length);
      widths[i % columns] = std::max(widths[i % columns], length);
      at = next;
    }
  });

  std::vector<std::size_t> widths(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    widths[c] = names[c].size();
    for (const std::vector<std::size_t> &w : part_widths) widths[c] = std::max(widths[c], w[c]);
  }
  std::size_t line_length = 1;  // the new line
  for (std::size_t c = 0; c < columns; ++c) line_length += 2 + widths[c];

  const std::size_t start = out->size();
  reserve_large(out, start + (rows + 1) * line_length + note.size());
  out->resize(start + (rows + 1) * line_length + note.size());
  char *const lines = out->data() + start;
  char *const body = lines + line_length + note.size();  // the rows, after the header and the note

  // Each field: two leading characters, blanks up to the width, the text.
  auto field = [&](char *at, const char *text, std::size_t length, std::size_t width, const char *lead) {
    std::memcpy(at, lead, 2);
    at += 2;
    std::memset(at, ' ', width - length);
    at += width - length;
    std::memcpy(at, text, length);
    return at + length;
  };
  char *at = lines;
  for (std::size_t c = 0; c < columns; ++c)
    at = field(at, names[c].data(), names[c].size(), widths[c], c == 0 ? "# " : "  ");
  *at = '\n';
  if (!note.empty()) std::memcpy(lines + line_length, note.data(), note.size());

  run_parts(parts, [&](std::size_t part) {
    const RowRange range = rows_of_part(rows, parts, part);
    const char *text = formatted[part].get();
    for (std::size_t r = range.first; r < range.end; ++r) {
      char *line = body + r * line_length;
      for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t length = lengths[r * columns + c];
        line = field(line, text, length, widths[c], "  ");
        text += length;
      }
      *line = '\n';
    }
  });
}

}  // namespace

void print_matrix(Format format, std::span<const std::string_view> names,
                  std::span<const double> values, std::string *out, std::size_t length) {
  const std::size_t columns = names.size();
  if (columns == 0) return;
  const std::string note = length == 0 ? std::string() : "# n = " + std::to_string(length) + "\n";
  values = values.first(values.size() / columns * columns);  // whole rows only
  switch (format) {
    case Format::kText:
      print_text(names, values, note, out);
      break;
    case Format::kCsv: {
      for (std::size_t c = 0; c < columns; ++c) {
        if (c != 0) *out += ',';
        *out += names[c];
      }
      const std::string tail = length == 0 ? std::string() : "," + std::to_string(length);
      if (length != 0) (*out += ',') += kLengthColumn;
      *out += '\n';
      print_plain(columns, values, ',', csv_value, out, tail);
      break;
    }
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

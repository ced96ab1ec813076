// Fuzzes kelhost's number reader. The first byte chooses the check:
//   0  one token (3: one assembled from pieces of number syntax):
//      parse_number must accept exactly what the C library's
//      strtod reads whole, with the same bits, except what the reader
//      refuses on purpose (a magnitude too large for a double, NaN with a
//      payload in parentheses, white space);
//   1  a whole text: read_numbers, with blanks and with each delimiter,
//      must not fail silently: on failure its position lies inside the
//      text;
//   2  doubles from the input's bytes, printed as coefficient pairs in each
//      output format (text, csv, hex) and read back as a table, as "ifft"
//      reads them: hex and csv give the same bits, text the values to its
//      ten significant digits, NaN and infinities as they were;
//   4  a whole text read in a few parts on threads (so that small texts
//      take the path of large ones) and on one thread, by read_numbers with
//      a delimiter the next byte picks and by read_table: the same success,
//      values bit for bit, shape, header and error;
//   5  a table made from the input: doubles from its bytes, printed in
//      full, in a few columns with a chosen delimiter, quoted cells, a
//      header line of names, CRLF or a byte-order mark; read in parts and on
//      one thread, each column picked by place and by name must give back
//      the doubles it was made of, bit for bit.
// A broken rule aborts with a message, which libFuzzer reports as a crash.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/options.h"
#include "kelhost/print_matrix.h"
#include "kelhost/read_numbers.h"
#include "kelhost/read_signal.h"
#include "kelhost/read_table.h"
#include "fuzz/part_bytes.h"
#include "tests/support/bits.h"

namespace {

[[noreturn]] void broken(const std::string &what, std::string_view text) {
  std::fprintf(stderr, "fuzz_numbers: %s: \"%.*s\"\n", what.c_str(), static_cast<int>(text.size()),
               text.data());
  std::abort();
}

using support::bits;

// Equal as a reader must deliver them: the same bits, apart from a NaN's
// payload (only its sign counts).
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return bits(a) == bits(b);
}

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  return true;
}

// What the reader must make of a token, by strtod.
bool strtod_reads_whole(const std::string &token, double *value) {
  if (token.empty()) return false;
  for (char c : token)
    if (c == '\0' || std::isspace(static_cast<unsigned char>(c))) return false;
  std::string_view body = token;
  if (body[0] == '+' || body[0] == '-') body.remove_prefix(1);
  if (equals_lower(body, "nan(")) return false;  // payload syntax: refused on purpose
  errno = 0;
  char *end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size()) return false;
  if (errno == ERANGE && std::isinf(*value)) return false;  // too large: refused on purpose
  return true;
}

void check_token(std::string_view input) {
  const std::string token(input.substr(0, 80));
  double want = 0.0;
  double got = 0.0;
  const bool valid = strtod_reads_whole(token, &want);
  const bool read = kelhost::parse_number(token, &got);
  if (valid && !read) broken("strtod reads it, the reader refuses it", token);
  if (!valid && read) broken("strtod refuses it, the reader reads it", token);
  if (valid && !same(got, want)) broken("the reader's value differs from strtod's", token);
}

// A token assembled from pieces of number syntax, one piece a byte: the
// fuzzer then combines signs, prefixes, points and exponents directly, where
// bytes alone would rarely meet the parser's corners.
void check_assembled_token(std::string_view input) {
  static constexpr std::string_view kPieces[] = {
      "+", "-", "0x", "0X", "0", "1", "7", "9", "a", "F", ".", "p", "P", "e", "E",
      "inf", "infinity", "nan", "(", ")", "x", "_", "'", "00000000000000000001"};
  std::string token;
  for (char c : input.substr(0, 24))
    token += kPieces[static_cast<unsigned char>(c) % std::size(kPieces)];
  check_token(token);
}

void check_text(std::string_view text) {
  for (const char delimiter : {kelhost::kBlanks, ',', ';', '\t'}) {
    kelhost::ReadRules rules;
    rules.delimiter = delimiter;
    std::vector<double> values;
    kelhost::ReadError error;
    if (kelhost::read_numbers(text, &values, &error, rules)) continue;
    // The position names a byte of the text, or the end of its last line.
    std::size_t line = 1, column = 1;
    bool found = false;
    for (std::size_t i = 0; i <= text.size() && !found; ++i) {
      if (line == error.line && column == error.column) found = true;
      if (i == text.size()) break;
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    if (!found || error.message.empty()) broken("a failure without a place in the text", text);
  }
}

void check_round_trip(std::string_view input) {
  std::vector<double> values;
  for (std::size_t i = 0; i + 16 <= input.size() && values.size() < 512; i += 8) {
    double v;
    std::memcpy(&v, input.data() + i, sizeof v);
    values.push_back(v);
  }
  if (values.size() % 2 != 0) values.pop_back();
  static constexpr std::string_view kNames[] = {"re", "im"};
  for (kelhost::Format format : {kelhost::Format::kText, kelhost::Format::kCsv, kelhost::Format::kHex}) {
    std::string out;
    kelhost::print_matrix(format, kNames, values, &out);
    kelhost::Table table;
    kelhost::ReadError error;
    const bool read = kelhost::read_table(out, {}, &table, &error);
    const std::vector<double> &back = table.values;
    if (!read)
      broken("printed output does not read back: " + std::to_string(error.line) + ":" +
                 std::to_string(error.column) + ": " + error.message,
             out);
    if (back.size() != values.size()) broken("a different count reads back", out);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      const bool exact = format != kelhost::Format::kText || !std::isfinite(v) || v == 0.0;
      if (exact ? !same(back[i], v) : !(std::fabs(back[i] - v) <= 5.000001e-10 * std::fabs(v)))
        broken("value " + std::to_string(i) + " reads back changed", out);
    }
  }
}


constexpr std::size_t kOneThread = std::numeric_limits<std::size_t>::max();

std::string where(const kelhost::ReadError &error) {
  return std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits(a[i]) != bits(b[i])) return false;
  return true;
}

bool same_runs(const std::vector<kelhost::LineRun> &a, const std::vector<kelhost::LineRun> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].line != b[i].line || a[i].per_line != b[i].per_line || a[i].lines != b[i].lines) return false;
  return true;
}

// read_table of text in parts of part_bytes and on one thread: the same
// answer, field by field. True when it read.
bool check_table_in_parts(std::string_view text, kelhost::TableRules rules, std::size_t part_bytes,
                          kelhost::Table *table) {
  kelhost::Table parts;
  kelhost::ReadError error_parts, error_one;
  rules.part_bytes = part_bytes;
  const bool read_parts = kelhost::read_table(text, rules, &parts, &error_parts);
  rules.part_bytes = kOneThread;
  const bool read_one = kelhost::read_table(text, rules, table, &error_one);
  if (read_parts != read_one) broken("read in parts: " + where(error_parts) + "; on one thread: " + where(error_one), text);
  if (!read_one) {
    if (where(error_parts) != where(error_one))
      broken("read in parts: " + where(error_parts) + "; on one thread: " + where(error_one), text);
    if (error_one.message.empty()) broken("a failure without a sentence", text);
  }
  // On failure too: the values before the error.
  if (!same_values(parts.values, table->values)) broken("the values read in parts differ", text);
  if (!same_runs(parts.runs, table->runs)) broken("the line shape read in parts differs", text);
  if (parts.names != table->names || parts.length_note != table->length_note ||
      parts.delimiter != table->delimiter)
    broken("the head read in parts differs", text);
  return read_one;
}

void check_text_in_parts(std::string_view text, std::uint8_t choice) {
  const std::size_t part_bytes = fuzz::part_bytes_for(text.size(), choice);
  static constexpr char kDelimiters[] = {kelhost::kBlanks, ',', ';', '\t'};
  {
    const char delimiter = kDelimiters[(choice >> 3) % std::size(kDelimiters)];
    std::vector<double> parts, one;
    std::vector<kelhost::LineRun> runs_parts, runs_one;
    kelhost::ReadError error_parts, error_one;
    kelhost::ReadRules rules;
    rules.delimiter = delimiter;
    rules.line_runs = &runs_parts;
    rules.part_bytes = part_bytes;
    const bool read_parts = kelhost::read_numbers(text, &parts, &error_parts, rules);
    rules.line_runs = &runs_one;
    rules.part_bytes = kOneThread;
    const bool read_one = kelhost::read_numbers(text, &one, &error_one, rules);
    if (read_parts != read_one || (!read_one && where(error_parts) != where(error_one)))
      broken("read in parts: " + where(error_parts) + "; on one thread: " + where(error_one), text);
    if (!same_values(parts, one)) broken("the values read in parts differ", text);
    if (!same_runs(runs_parts, runs_one)) broken("the line shape read in parts differs", text);
  }
  kelhost::TableRules rules;
  static constexpr char kTableDelimiters[] = {0, ',', ';', '\t'};  // 0: detected
  rules.delimiter = kTableDelimiters[(choice >> 5) % std::size(kTableDelimiters)];
  rules.skip_header = (choice & 0x80) != 0;
  kelhost::Table table;
  (void)check_table_in_parts(text, rules, part_bytes, &table);
}

// Names a header may hold: words, and quoted text that is no word.
constexpr std::string_view kColumnNames[] = {"time", "value", "re", "im", "x_1", "Left", "_", "a b", "1st", ""};

// A header field as read_table takes it for a name: a word bare or quoted,
// anything else quoted (an empty name only quoted: a bare one in a line of
// blanks is no field).
std::string header_field(std::string_view name, bool quote) {
  const bool word = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                    name.find(' ') == std::string_view::npos;
  if (word && !quote) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

void check_made_table(std::string_view input) {
  if (input.size() < 4) return;
  const auto c0 = static_cast<std::uint8_t>(input[0]);
  const auto c1 = static_cast<std::uint8_t>(input[1]);
  const auto c2 = static_cast<std::uint8_t>(input[2]);
  input.remove_prefix(3);
  const std::size_t columns = 1 + c0 % 4;
  static constexpr char kDelimiters[] = {kelhost::kBlanks, ',', ';', '\t'};
  const char delimiter = kDelimiters[(c0 >> 2) % 4];
  const bool given = (c0 & 0x10) != 0;     // --delimiter, else detected
  const bool header = (c0 & 0x20) != 0;
  const bool skip_header = header && (c0 & 0x40) != 0;
  const bool crlf = (c0 & 0x80) != 0;
  const bool bom = (c1 & 0x01) != 0;
  const bool hex = (c1 & 0x02) != 0;       // %a, else %.17g
  const bool quote = (c1 & 0x04) != 0 && delimiter != kelhost::kBlanks;
  const std::size_t first_name = (c1 >> 3) % std::size(kColumnNames);
  const std::size_t picked = c2 >> 4;  // the column read_signal picks

  std::vector<double> values;
  for (std::size_t i = 0; i + 8 <= input.size() && values.size() < 256; i += 8) {
    double v;
    std::memcpy(&v, input.data() + i, sizeof v);
    values.push_back(v);
  }
  const std::size_t rows = values.size() / columns;
  if (rows == 0) return;
  values.resize(rows * columns);

  // An empty name stands only beside others, in a delimited line (read_table.h):
  // a blank-separated line or a lone empty name is no header.
  std::vector<std::string> names;
  for (std::size_t c = 0; c < columns; ++c) {
    names.emplace_back(kColumnNames[(first_name + c) % std::size(kColumnNames)]);
    if (names.back().empty() && (delimiter == kelhost::kBlanks || columns == 1)) names.back() = "value";
  }

  const std::string end = crlf ? "\r\n" : "\n";
  const std::string separator = delimiter == kelhost::kBlanks ? std::string(" ") : std::string(1, delimiter);
  std::string text = bom ? "\xEF\xBB\xBF" : "";
  if (header) {
    for (std::size_t c = 0; c < columns; ++c)
      text += (c == 0 ? "" : separator) + header_field(names[c], (c1 & 0x40) != 0);
    text += end;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      char cell[64];
      std::snprintf(cell, sizeof cell, hex ? "%a" : "%.17g", values[r * columns + c]);
      const bool quoted = quote && ((r + c + c1) & 1) != 0;
      text += (c == 0 ? "" : separator) + (quoted ? "\"" + std::string(cell) + "\"" : std::string(cell));
    }
    text += end;
  }

  const std::size_t part_bytes = fuzz::part_bytes_for(text.size(), c2);
  kelhost::TableRules rules;
  rules.skip_header = skip_header;
  rules.delimiter = given ? delimiter : 0;
  kelhost::Table table;
  if (!check_table_in_parts(text, rules, part_bytes, &table)) {
    kelhost::ReadError error;
    rules.part_bytes = kOneThread;
    (void)kelhost::read_table(text, rules, &table, &error);
    broken("a table kelhost could have written does not read: " + where(error), text);
  }
  if (!same_values(table.values, values)) {
    bool nan_signs_kept = table.values.size() == values.size();
    for (std::size_t i = 0; nan_signs_kept && i < values.size(); ++i) nan_signs_kept = same(table.values[i], values[i]);
    if (!nan_signs_kept) broken("the table reads back changed", text);
  }
  if (header && table.names != names) broken("the header's names read back changed", text);

  // Each column by its place; one of them also through read_signal as fft
  // picks it, by its place and by its name where the header gives one.
  for (std::size_t c = 0; c < columns; ++c) {
    std::vector<double> want(rows);
    for (std::size_t r = 0; r < rows; ++r) want[r] = values[r * columns + c];
    std::vector<double> column;
    std::size_t short_line = 0;
    if (!kelhost::table_column(table, c + 1, &column, &short_line))
      broken("column " + std::to_string(c + 1) + " is short at line " + std::to_string(short_line), text);
    for (std::size_t r = 0; r < rows; ++r)
      if (!same(column[r], want[r])) broken("column " + std::to_string(c + 1) + " reads back changed", text);
    if (c != picked % columns) continue;
    for (const bool by_name : {false, true}) {
      kelhost::Options options;
      options.input = kelhost::InputKind::kText;
      options.skip_header = skip_header;
      options.delimiter = rules.delimiter;
      if (by_name) {
        // The first column of the name is the one picked.
        if (!header || names[c].empty() || std::find(names.begin(), names.end(), names[c]) - names.begin() !=
                                                static_cast<std::ptrdiff_t>(c))
          continue;
        options.column_name = names[c];
      } else {
        options.column = c + 1;
      }
      std::string bytes = text;
      kelhost::Signal signal;
      std::string error;
      if (kelhost::read_signal(options, "made", bytes, &signal, &error, part_bytes) != kelhost::Failure::kNone)
        broken("column " + std::to_string(c + 1) + " is not read: " + error, text);
      if (signal.values.size() != want.size()) broken("column " + std::to_string(c + 1) + " reads a different count", text);
      for (std::size_t r = 0; r < rows; ++r)
        if (!same(signal.values[r], want[r])) broken("column " + std::to_string(c + 1) + " reads back changed", text);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: check_token(rest); break;
    case 1: check_text(rest); break;
    case 2: check_round_trip(rest); break;
    case 3: check_assembled_token(rest); break;
    case 4:
      if (!rest.empty()) check_text_in_parts(rest.substr(1), static_cast<std::uint8_t>(rest[0]));
      break;
    case 5: check_made_table(rest); break;
  }
  return 0;
}

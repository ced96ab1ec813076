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
//      ten significant digits, NaN and infinities as they were.
// A broken rule aborts with a message, which libFuzzer reports as a crash.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/print_matrix.h"
#include "kelhost/read_numbers.h"
#include "kelhost/read_table.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: check_token(rest); break;
    case 1: check_text(rest); break;
    case 2: check_round_trip(rest); break;
    case 3: check_assembled_token(rest); break;
  }
  return 0;
}

// The number reader: one pass over the text, std::from_chars on each token,
// no allocation per value. A large text is cut at line ends into parts that
// are read on threads of their own.
#include "kelhost/read_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "kelhost/large_buffer.h"
#include "kelhost/parallel.h"
#include "kelhost/read_parts.h"

namespace kelhost {

namespace {

enum class Parsed { kNumber, kNotNumber, kTooLarge };

// kDelimiter: the line's delimiter; kComma: a comma that is not it.
enum CharClass : unsigned char { kToken, kBlank, kNewline, kDelimiter, kComma, kComment };

template <char Delimiter>
constexpr std::array<unsigned char, 256> make_classes() {
  std::array<unsigned char, 256> classes{};  // kToken everywhere
  for (int c = 0; c < 256; ++c)
    if (is_blank(static_cast<char>(c))) classes[static_cast<std::size_t>(c)] = kBlank;
  classes['\n'] = kNewline;
  classes[','] = kComma;
  if (Delimiter != kBlanks) classes[static_cast<unsigned char>(Delimiter)] = kDelimiter;
  classes['#'] = kComment;
  return classes;
}
template <char Delimiter>
constexpr std::array<unsigned char, 256> kClasses = make_classes<Delimiter>();

template <char Delimiter>
unsigned char class_of(char c) {
  return kClasses<Delimiter>[static_cast<unsigned char>(c)];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// from_chars reports result_out_of_range both for a magnitude above the
// largest double and for one below the smallest subnormal. strtod (in the C
// locale this program never leaves) tells the two apart; this path is rare,
// so its copy of the token does not matter.
Parsed resolve_out_of_range(std::string_view body, bool hex, double *magnitude) {
  std::string copy = hex ? "0x" : "";
  copy.append(body);
  const double v = std::strtod(copy.c_str(), nullptr);
  if (v > 1.0) return Parsed::kTooLarge;  // overflow: no double holds it
  *magnitude = v;  // underflow: the nearest double, a subnormal or 0
  return Parsed::kNumber;
}

// The hexadecimal float after its "0x", as strtod reads it: hex digits with
// at most one point and at least one digit, then optionally 'p' or 'P', at
// most one sign and decimal digits. from_chars alone would also take an
// exponent with two signs ("0x1p+-1").
bool hex_syntax(std::string_view body) {
  std::size_t i = 0, digits = 0;
  bool point = false;
  for (; i < body.size(); ++i) {
    if (is_hex_digit(body[i])) {
      ++digits;
    } else if (body[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == body.size()) return true;
  if (body[i] != 'p' && body[i] != 'P') return false;
  ++i;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
  if (i == body.size()) return false;
  for (; i < body.size(); ++i)
    if (!is_digit(body[i])) return false;
  return true;
}

Parsed parse_magnitude(std::string_view body, double *magnitude) {
  if (body.empty()) return Parsed::kNotNumber;
  const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
  if (hex) {
    body.remove_prefix(2);
    // from_chars would take a sign here ("0x-1p0"); the sign was ours to read.
    if (!hex_syntax(body)) return Parsed::kNotNumber;
  } else if (!is_digit(body[0]) && body[0] != '.') {
    if (equals_lower(body, "nan")) {
      *magnitude = std::numeric_limits<double>::quiet_NaN();
      return Parsed::kNumber;
    }
    if (equals_lower(body, "inf") || equals_lower(body, "infinity")) {
      *magnitude = std::numeric_limits<double>::infinity();
      return Parsed::kNumber;
    }
    return Parsed::kNotNumber;
  }
  const char *first = body.data();
  const char *last = first + body.size();
  const auto [end, ec] =
      std::from_chars(first, last, *magnitude, hex ? std::chars_format::hex : std::chars_format::general);
  if (end != last) return Parsed::kNotNumber;
  if (ec == std::errc::result_out_of_range) return resolve_out_of_range(body, hex, magnitude);
  return ec == std::errc() ? Parsed::kNumber : Parsed::kNotNumber;
}

Parsed parse_token(std::string_view token, double *value) {
  if (token.empty()) return Parsed::kNotNumber;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  double magnitude = 0.0;
  const Parsed parsed = parse_magnitude(token, &magnitude);
  if (parsed == Parsed::kNumber) *value = negative ? -magnitude : magnitude;
  return parsed;
}

}  // namespace

std::string quote_token(std::string_view token) {
  constexpr std::size_t kShown = 40;
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  if (token.size() > kShown) text += "...";
  text += '"';
  return text;
}

bool parse_number(std::string_view token, double *value) {
  return parse_token(token, value) == Parsed::kNumber;
}

bool parse_whole(std::string_view digits, std::size_t *value) {
  if (digits.empty() || digits.size() > 18) return false;  // 18 digits stay below 2^63
  uint64_t whole = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return false;
    whole = whole * 10 + static_cast<uint64_t>(c - '0');
  }
  if (whole > std::numeric_limits<std::size_t>::max()) return false;
  *value = static_cast<std::size_t>(whole);
  return true;
}

std::string_view delimiter_name(char delimiter) {
  switch (delimiter) {
    case ',':
      return "','";
    case ';':
      return "';'";
    case '\t':
      return "tab";
    default:
      return "blank";
  }
}

std::string missing_last_value(char delimiter) {
  return "a value is missing: the line ends with a " + std::string(delimiter_name(delimiter)) +
         ", an empty last cell (kelhost takes no delimiter at the end of a line)";
}

namespace {

std::string empty_cell(char delimiter) {
  return "a value is missing: an empty cell in a " + std::string(delimiter_name(delimiter)) + "-separated line";
}

std::string two_values_in_a_cell(std::string_view cell, char delimiter) {
  return "the cell " + quote_token(cell) + " of a " + std::string(delimiter_name(delimiter)) +
         "-separated line holds blank-separated values: the line could be read two ways (decimal commas, or "
         "values separated two ways); " + std::string(kNoDecimalCommas) + ", and a line has one separator";
}

std::string stray_comma(std::string_view cell, char delimiter) {
  if (cell.find_first_not_of(",") == std::string_view::npos) {
    return "a ',' with no value beside it in a " + std::string(delimiter_name(delimiter)) +
           "-separated text: a value is missing, or the text mixes separators";
  }
  return quote_token(cell) + " holds a ',' in a " + std::string(delimiter_name(delimiter)) +
         "-separated text: it could be a decimal comma or a separator; " + std::string(kNoDecimalCommas) +
         ", and a table of ','-separated values has a ',' on its first line";
}

}  // namespace

bool parse_cell(std::string_view cell, char delimiter, double *value, std::string *message) {
  if (cell.empty()) {
    *message = empty_cell(delimiter);
    return false;
  }
  if (delimiter != ',' && cell.find(',') != std::string_view::npos) {
    *message = stray_comma(cell, delimiter);
    return false;
  }
  for (std::size_t i = 1; i < cell.size(); ++i) {
    if (is_blank(cell[i]) || cell[i] == '\n') {
      *message = two_values_in_a_cell(cell, delimiter);
      return false;
    }
  }
  switch (parse_token(cell, value)) {
    case Parsed::kNumber:
      return true;
    case Parsed::kNotNumber:
      *message = quote_token(cell) + " is not a number";
      return false;
    case Parsed::kTooLarge:
      break;
  }
  *message = quote_token(cell) + " is too large for a double";
  return false;
}

namespace {

// Reads one part of the text, which begins at the start of a line; line
// numbers in *error count from that line. Only the part at the start of the
// text has a byte-order mark to skip. Blank-separated text, kelhost's main
// job, pays for none of the cell checks of a delimited one.
template <char Delimiter>
bool read_part(std::string_view text, bool at_start, std::vector<LineRun> *line_runs,
               std::vector<double> *values, ReadError *error) {
  constexpr bool kDelimited = Delimiter != kBlanks;
  const auto cls = [](char c) { return class_of<Delimiter>(c); };
  const char *const begin = text.data();
  const char *const end = begin + text.size();
  const char *p = begin;
  std::size_t line = 1;
  const char *line_start = begin;

  auto fail = [&](const char *at, std::string message) {
    if (error != nullptr) {
      error->line = line;
      error->column = static_cast<std::size_t>(at - line_start) + 1;
      error->message = std::move(message);
    }
    return false;
  };
  // The cell around at: from the delimiter, line start or (without a
  // delimiter) blank before it to the one after it, blanks trimmed.
  auto cell_around = [&](const char *at) {
    const auto stops = [&](char c) {
      const unsigned char k = cls(c);
      return k == kNewline || k == kComment || k == kDelimiter || (!kDelimited && k == kBlank);
    };
    const char *first = at;
    while (first != line_start && !stops(first[-1])) --first;
    const char *last = at;
    while (last != end && !stops(*last)) ++last;
    while (first != last && is_blank(*first)) ++first;
    while (last != first && is_blank(last[-1])) --last;
    return std::string_view(first, static_cast<std::size_t>(last - first));
  };

  if (at_start && text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {  // a UTF-8 byte-order mark
    p += 3;
    line_start = p;
  }

  reserve_large(values, values->size() + text.size() / 4 + 16);  // a value takes 2 bytes at the least
  std::size_t on_line = 0;              // values on this line so far
  [[maybe_unused]] bool open_cell = false;   // a delimiter on this line with no value after it yet
  [[maybe_unused]] bool cell_value = false;  // the line's current cell holds a value
  auto end_line = [&] {
    if (line_runs == nullptr || on_line == 0) return;
    if (!line_runs->empty() && line_runs->back().per_line == on_line) {
      ++line_runs->back().lines;
    } else {
      line_runs->push_back({line, on_line, 1});
    }
  };

  while (p != end) {
    switch (cls(*p)) {
      case kBlank:
        ++p;
        break;
      case kNewline:
        if constexpr (kDelimited) {
          if (open_cell) return fail(p, missing_last_value(Delimiter));
          cell_value = false;
        }
        end_line();
        on_line = 0;
        ++p;
        ++line;
        line_start = p;
        break;
      case kDelimiter:
        if (!cell_value) return fail(p, empty_cell(Delimiter));
        cell_value = false;
        open_cell = true;
        ++p;
        break;
      case kComma:
        return fail(cell_around(p).data(), stray_comma(cell_around(p), Delimiter));
      case kComment:
        if constexpr (kDelimited) {
          if (open_cell) return fail(p, missing_last_value(Delimiter));
        }
        while (p != end && *p != '\n') ++p;
        break;
      default: {
        const char *start = p;
        if constexpr (kDelimited) {
          if (cell_value) return fail(cell_around(p).data(), two_values_in_a_cell(cell_around(p), Delimiter));
        }
        double value = 0.0;
        // The common token, a plain decimal, in one pass: from_chars reads
        // it and must stop at a separator. Anything else (a '+', hex, nan,
        // inf, a range error, a bad token) takes the full path below.
        const char *digits = *p == '-' && end - p > 1 ? p + 1 : p;
        bool done = false;
        if (is_digit(*digits) || *digits == '.') {
          const auto [stop, ec] = std::from_chars(p, end, value);
          if (ec == std::errc() && (stop == end || cls(*stop) != kToken)) {
            p = stop;
            done = true;
          }
        }
        if (!done) {
          p = start;
          while (p != end && cls(*p) == kToken) ++p;
          const std::string_view token(start, static_cast<std::size_t>(p - start));
          switch (parse_token(token, &value)) {
            case Parsed::kNumber:
              break;
            case Parsed::kNotNumber:
              return fail(start, quote_token(token) + " is not a number");
            case Parsed::kTooLarge:
              return fail(start, quote_token(token) + " is too large for a double");
          }
        }
        ++on_line;
        values->push_back(value);
        cell_value = true;
        open_cell = false;
        break;
      }
    }
  }
  if constexpr (kDelimited) {
    if (open_cell) return fail(p, missing_last_value(Delimiter));
  }
  end_line();
  return true;
}

bool read_one_part(std::string_view text, bool at_start, const ReadRules &rules, std::vector<LineRun> *runs,
                   std::vector<double> *values, ReadError *error) {
  switch (rules.delimiter) {
    case ',':
      return read_part<','>(text, at_start, runs, values, error);
    case ';':
      return read_part<';'>(text, at_start, runs, values, error);
    case '\t':
      return read_part<'\t'>(text, at_start, runs, values, error);
    default:
      return read_part<kBlanks>(text, at_start, runs, values, error);
  }
}

}  // namespace

bool read_numbers(std::string_view text, std::vector<double> *values, ReadError *error,
                  const ReadRules &rules) {
  // Cut the text after a new line near each share, so that every part
  // starts a line: comments, cells and counts per line stay in one part.
  std::vector<std::size_t> cuts = line_cuts(text, parts_for(text.size(), rules.part_bytes));
  return read_in_parts(text, cuts, values, error, rules.line_runs,
                       [&](std::string_view part, bool at_start, std::vector<LineRun> *runs,
                           std::vector<double> *part_values, ReadError *part_error) {
                         return read_one_part(part, at_start, rules, runs, part_values, part_error);
                       });
}

}  // namespace kelhost

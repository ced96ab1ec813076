// The number reader: one pass over the text, std::from_chars on each token,
// no allocation per value. A large text is cut at line ends into parts that
// are read on threads of their own.
#include "kelhost/read_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "kelhost/parallel.h"

namespace kelhost {

namespace {

// Texts shorter than this are read on the calling thread.
constexpr std::size_t kBytesPerPart = std::size_t{1} << 20;

enum class Parsed { kNumber, kNotNumber, kTooLarge };

enum CharClass : unsigned char { kToken, kBlank, kNewline, kComma, kComment };

constexpr std::array<unsigned char, 256> make_classes() {
  std::array<unsigned char, 256> classes{};  // kToken everywhere
  classes[' '] = kBlank;
  classes['\t'] = kBlank;
  classes['\r'] = kBlank;
  classes['\v'] = kBlank;
  classes['\f'] = kBlank;
  classes['\n'] = kNewline;
  classes[','] = kComma;
  classes['#'] = kComment;
  return classes;
}
constexpr std::array<unsigned char, 256> kClasses = make_classes();

unsigned char class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }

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

// The token as it may appear in a message: quoted, at most 40 bytes, bytes
// that do not print shown as \xHH.
std::string quote(std::string_view token) {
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

std::string_view trim_blanks(std::string_view line) {
  while (!line.empty() && class_of(line.front()) == kBlank) line.remove_prefix(1);
  while (!line.empty() && class_of(line.back()) == kBlank) line.remove_suffix(1);
  return line;
}

}  // namespace

bool parse_number(std::string_view token, double *value) {
  return parse_token(token, value) == Parsed::kNumber;
}

namespace {

// Reads one part of the text, which begins at the start of a line; line
// numbers in *error count from that line. Only the part at the start of the
// text has a byte-order mark or a header to skip.
bool read_part(std::string_view text, bool at_start, const ReadRules &rules,
               std::vector<double> *values, ReadError *error) {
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

  if (at_start && text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {  // a UTF-8 byte-order mark
    p += 3;
    line_start = p;
  }
  if (at_start && !rules.header.empty()) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const std::size_t newline = rest.find('\n');
    if (trim_blanks(rest.substr(0, newline)) == rules.header) {
      p = newline == std::string_view::npos ? end : p + newline + 1;
      line = 2;
      line_start = p;
    }
  }

  values->reserve(values->size() + text.size() / 4 + 16);  // a value takes 2 bytes at the least
  const char *open_comma = nullptr;  // a comma on this line with no value after it yet
  std::size_t on_line = 0;           // values on this line so far
  const char *first_on_line = nullptr;
  auto count_message = [&](std::size_t found) {
    std::string text = "expected " + std::to_string(rules.per_line) + " values on this line";
    if (!rules.per_line_what.empty()) text.append(" (").append(rules.per_line_what).append(")");
    return text + ", found " + std::to_string(found);
  };
  auto line_complete = [&] { return rules.per_line == 0 || on_line == 0 || on_line == rules.per_line; };
  auto end_line = [&] {
    if (rules.line_runs == nullptr || on_line == 0) return;
    if (!rules.line_runs->empty() && rules.line_runs->back().per_line == on_line) {
      ++rules.line_runs->back().lines;
    } else {
      rules.line_runs->push_back({line, on_line, 1});
    }
  };

  while (p != end) {
    switch (class_of(*p)) {
      case kBlank:
        ++p;
        break;
      case kNewline:
        if (!line_complete()) return fail(first_on_line, count_message(on_line));
        end_line();
        on_line = 0;
        ++p;
        ++line;
        line_start = p;
        open_comma = nullptr;
        break;
      case kComma:
        if (open_comma != nullptr) return fail(p, "a value is missing between two commas");
        open_comma = p;
        ++p;
        break;
      case kComment:
        while (p != end && *p != '\n') ++p;
        break;
      default: {
        const char *start = p;
        double value = 0.0;
        // The common token, a plain decimal, in one pass: from_chars reads
        // it and must stop at a separator. Anything else (a '+', hex, nan,
        // inf, a range error, a bad token) takes the full path below.
        const bool room = rules.per_line == 0 || on_line < rules.per_line;
        const char *digits = *p == '-' && end - p > 1 ? p + 1 : p;
        if (room && (is_digit(*digits) || *digits == '.')) {
          const auto [stop, ec] = std::from_chars(p, end, value);
          if (ec == std::errc() && (stop == end || class_of(*stop) != kToken)) {
            if (on_line++ == 0) first_on_line = start;
            values->push_back(value);
            open_comma = nullptr;
            p = stop;
            break;
          }
        }
        p = start;
        while (p != end && class_of(*p) == kToken) ++p;
        const std::string_view token(start, static_cast<std::size_t>(p - start));
        switch (parse_token(token, &value)) {
          case Parsed::kNumber:
            break;
          case Parsed::kNotNumber:
            return fail(start, quote(token) + " is not a number");
          case Parsed::kTooLarge:
            return fail(start, quote(token) + " is too large for a double");
        }
        if (rules.per_line != 0 && on_line == rules.per_line) {
          // Say how many the line holds in all.
          std::size_t found = on_line;
          for (const char *q = start; q != end && *q != '\n' && *q != '#'; ++q)
            if (class_of(*q) == kToken && (q == start || class_of(q[-1]) != kToken)) ++found;
          return fail(start, count_message(found));
        }
        if (on_line++ == 0) first_on_line = start;
        values->push_back(value);
        open_comma = nullptr;
        break;
      }
    }
  }
  if (!line_complete()) return fail(first_on_line, count_message(on_line));
  end_line();
  return true;
}

}  // namespace

bool read_numbers(std::string_view text, std::vector<double> *values, ReadError *error,
                  const ReadRules &rules) {
  const std::size_t parts = parts_for(text.size(), kBytesPerPart);
  if (parts == 1) return read_part(text, true, rules, values, error);

  // Cut the text after a new line near each share, so that every part
  // starts a line: comments, commas and counts per line stay in one part.
  std::vector<std::size_t> cuts = {0};
  for (std::size_t p = 1; p < parts; ++p) {
    const std::size_t newline = text.find('\n', std::max(cuts.back(), p * text.size() / parts));
    cuts.push_back(newline == std::string_view::npos ? text.size() : newline + 1);
  }
  cuts.push_back(text.size());

  std::vector<std::vector<double>> part_values(parts);
  std::vector<ReadError> part_errors(parts);
  std::vector<char> part_ok(parts, 0);
  std::vector<std::vector<LineRun>> part_runs(parts);
  run_parts(parts, [&](std::size_t p) {
    ReadRules part_rules = rules;
    if (rules.line_runs != nullptr) part_rules.line_runs = &part_runs[p];
    part_ok[p] = read_part(text.substr(cuts[p], cuts[p + 1] - cuts[p]), p == 0, part_rules, &part_values[p],
                           &part_errors[p]);
  });

  std::size_t total = values->size();
  for (const std::vector<double> &v : part_values) total += v.size();
  values->reserve(total);
  std::size_t lines_before = 0;  // new lines before the part
  for (std::size_t p = 0; p < parts; ++p) {
    if (rules.line_runs != nullptr) {
      for (LineRun run : part_runs[p]) {
        std::vector<LineRun> &runs = *rules.line_runs;
        if (!runs.empty() && runs.back().per_line == run.per_line) {
          runs.back().lines += run.lines;  // a run that goes on across the cut
        } else {
          run.line += lines_before;
          runs.push_back(run);
        }
      }
    }
    values->insert(values->end(), part_values[p].begin(), part_values[p].end());
    if (!part_ok[p]) {
      if (error != nullptr) {
        *error = part_errors[p];
        error->line += lines_before;
      }
      return false;
    }
    const std::string_view part = text.substr(cuts[p], cuts[p + 1] - cuts[p]);
    lines_before += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
  }
  return true;
}

}  // namespace kelhost

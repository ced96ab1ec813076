// libcsv is fed one field at a time (the bytes up to and including the next
// delimiter or new line), so that every field it hands back is known to have
// started where the previous one ended: line and column of an error come
// from that, not from libcsv, which keeps no positions.
#include "kelhost/read_csv.h"

#include <algorithm>
#include <new>

#include "kelhost/read_parts.h"

#if KELHOST_HAVE_LIBCSV
#include <csv.h>
#endif

namespace kelhost {

namespace {

std::string_view trim(std::string_view s, char delimiter) {
  const auto blank = [&](char c) { return is_blank(c) && c != delimiter; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool split_fields(std::string_view line, char delimiter, std::vector<Field> *fields, std::string *error) {
  fields->clear();
  const bool blanks = delimiter == kBlanks;
  const auto separates = [&](char c) { return blanks ? is_blank(c) : c == delimiter; };
  std::size_t at = 0;
  line = trim(line, delimiter);
  while (true) {
    while (blanks && at < line.size() && is_blank(line[at])) ++at;
    if (blanks && at == line.size()) break;
    while (at < line.size() && is_blank(line[at]) && line[at] != delimiter) ++at;
    Field field;
    if (at < line.size() && line[at] == '"') {
      field.quoted = true;
      const std::size_t open = at++;
      for (;;) {
        if (at == line.size()) {
          *error = "the quoted field that starts at column " + std::to_string(open + 1) + " is never closed";
          return false;
        }
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field.text += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field.text += line[at++];
      }
      while (at < line.size() && is_blank(line[at]) && !separates(line[at])) ++at;
      if (at < line.size() && !separates(line[at])) {
        *error = "text follows the quoted field at column " + std::to_string(at + 1) +
                 " (a quote inside a field is written \"\")";
        return false;
      }
    } else {
      const std::size_t start = at;
      while (at < line.size() && !separates(line[at])) {
        if (line[at] == '"') {
          *error = "a quote at column " + std::to_string(at + 1) + " inside an unquoted field";
          return false;
        }
        ++at;
      }
      field.text = std::string(trim(line.substr(start, at - start), delimiter));
    }
    fields->push_back(std::move(field));
    if (at == line.size()) break;
    ++at;  // the separator
  }
  return true;
}

#if KELHOST_HAVE_LIBCSV

bool quoted_fields_available() { return true; }

namespace {

// Where a part of the text may be cut: after a new line with an even count
// of quotes before it, those in comments not counted (the reader below
// skips them alike). libcsv's strict mode refuses a quote anywhere but
// around a field or doubled inside one, so in any text it accepts an even
// count means "outside a quoted field"; in one it refuses, the first error
// lies in the part that holds it, whichever way the later cuts fall.
std::vector<std::size_t> quoted_cuts(std::string_view text, std::size_t parts) {
  if (parts <= 1) return {0, text.size()};
  std::vector<std::size_t> cuts = {0};
  bool inside = false;
  std::size_t next = text.size() / parts;
  for (std::size_t i = 0; i < text.size() && cuts.size() < parts; ++i) {
    if (text[i] == '"') {
      inside = !inside;
    } else if (!inside && text[i] == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (text[i] == '\n' && !inside && i + 1 >= next && i + 1 < text.size()) {
      cuts.push_back(i + 1);
      next = std::max(i + 1, cuts.size() * text.size() / parts);
    }
  }
  cuts.push_back(text.size());
  return cuts;
}

// What libcsv's callbacks see: where the field being read began, kept by
// the feeding loop, and where the results go.
struct QuotedPart {
  char delimiter = ',';
  const char *end = nullptr;
  std::vector<double> *values = nullptr;
  std::vector<LineRun> *runs = nullptr;
  ReadError *error = nullptr;
  bool failed = false;
  bool out_of_memory = false;  // no exception may cross libcsv's C frames

  std::size_t field_line = 1;  // the line the field being read began on
  const char *field_line_start = nullptr;
  const char *field_start = nullptr;
  std::size_t on_line = 0;   // values of the current row
  std::size_t row_line = 1;  // the line the current row began on

  void fail(std::size_t at_line, const char *line_begin, const char *at, std::string message) {
    if (failed) return;
    failed = true;
    if (error != nullptr) {
      error->line = at_line;
      error->column = static_cast<std::size_t>(at - line_begin) + 1;
      error->message = std::move(message);
    }
  }
};

void on_field(void *bytes, std::size_t size, void *data) {
  auto &q = *static_cast<QuotedPart *>(data);
  if (q.failed) return;
  if (q.on_line == 0) q.row_line = q.field_line;
  // A quoted value may end with the new line a spreadsheet let into it.
  std::string_view cell(static_cast<const char *>(bytes), size);
  const auto space = [&](char c) { return c == '\n' || (is_blank(c) && c != q.delimiter); };
  while (!cell.empty() && space(cell.back())) cell.remove_suffix(1);
  while (!cell.empty() && space(cell.front())) cell.remove_prefix(1);
  double value = 0.0;
  std::string message;
  if (!parse_cell(cell, q.delimiter, &value, &message)) {
    const char *at = q.field_start;
    while (at != q.end && is_blank(*at) && *at != q.delimiter) ++at;
    if (cell.empty() && (at == q.end || *at == '\n' || *at == '\r' || *at == '#'))
      message = missing_last_value(q.delimiter);
    q.fail(q.field_line, q.field_line_start, at, std::move(message));
    return;
  }
  try {
    q.values->push_back(value);
  } catch (const std::bad_alloc &) {
    q.out_of_memory = q.failed = true;
    return;
  }
  ++q.on_line;
}

void on_row(int, void *data) {
  auto &q = *static_cast<QuotedPart *>(data);
  if (q.on_line != 0 && q.runs != nullptr) {
    if (!q.runs->empty() && q.runs->back().per_line == q.on_line) {
      ++q.runs->back().lines;
    } else {
      try {
        q.runs->push_back({q.row_line, q.on_line, 1});
      } catch (const std::bad_alloc &) {
        q.out_of_memory = q.failed = true;
      }
    }
  }
  q.on_line = 0;
}

bool read_quoted_part(std::string_view text, bool at_start, char delimiter, std::vector<LineRun> *runs,
                      std::vector<double> *values, ReadError *error) {
  const char *p = text.data();
  const char *const end = p + text.size();
  if (at_start && text.substr(0, 3) == "\xEF\xBB\xBF") p += 3;  // a UTF-8 byte-order mark
  QuotedPart q;
  q.delimiter = delimiter;
  q.end = end;
  q.values = values;
  q.runs = runs;
  q.error = error;
  q.field_line_start = p;
  q.field_start = p;
  std::size_t line = 1;  // the line p is on
  const char *line_start = p;

  // The parser's buffer is freed on every way out, an exception included.
  struct Parser {
    csv_parser p;
    Parser() {
      if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
    }
    ~Parser() { csv_free(&p); }
  } owner;
  csv_parser &parser = owner.p;
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  bool inside = false;  // in a quoted field: an odd count of quotes so far
  while (p != end && !q.failed) {
    // The bytes up to and including the next delimiter or new line outside
    // a quoted field; a '#' outside one starts a comment to the line's end.
    const char *c = p;
    bool ends_field = false, comment = false;
    for (; c != end; ++c) {
      if (*c == '"') {
        inside = !inside;
      } else if (!inside && (*c == delimiter || *c == '\n')) {
        ++c;
        ends_field = true;
        break;
      } else if (!inside && *c == '#') {
        comment = true;
        break;
      }
    }
    const auto size = static_cast<std::size_t>(c - p);
    const std::size_t fed = csv_parse(&parser, p, size, on_field, on_row, &q);
    for (const char *n = p; n != p + fed; ++n) {
      if (*n == '\n') {
        ++line;
        line_start = n + 1;
      }
    }
    if (q.out_of_memory) throw std::bad_alloc();
    if (fed != size && !q.failed) {
      if (csv_error(&parser) == CSV_ENOMEM) throw std::bad_alloc();
      q.fail(line, line_start, p + fed,
             "a quote inside an unquoted field, or text after a closing quote (a quote inside a quoted field "
             "is written \"\")");
    }
    if (ends_field) {
      q.field_start = c;
      q.field_line = line;
      q.field_line_start = line_start;
    }
    p = c;
    if (comment) {
      while (p != end && *p != '\n') ++p;
    }
  }
  if (!q.failed && csv_fini(&parser, on_field, on_row, &q) != 0 && !q.failed) {
    if (csv_error(&parser) == CSV_ENOMEM) throw std::bad_alloc();
    q.fail(q.field_line, q.field_line_start, q.field_start, "the quoted field that starts here is never closed");
  }
  if (q.out_of_memory) throw std::bad_alloc();
  return !q.failed;
}

}  // namespace

bool read_quoted(std::string_view text, std::vector<double> *values, ReadError *error, const ReadRules &rules) {
  const std::vector<std::size_t> cuts = quoted_cuts(text, parts_for(text.size(), rules.part_bytes));
  return read_in_parts(text, cuts, values, error, rules.line_runs,
                       [&](std::string_view part, bool at_start, std::vector<LineRun> *runs,
                           std::vector<double> *part_values, ReadError *part_error) {
                         return read_quoted_part(part, at_start, rules.delimiter, runs, part_values, part_error);
                       });
}

#else

bool quoted_fields_available() { return false; }

bool read_quoted(std::string_view text, std::vector<double> *, ReadError *error, const ReadRules &) {
  const std::size_t quote = text.find('"');
  const std::string_view before = text.substr(0, quote);
  const std::size_t line_start = before.rfind('\n');
  if (error != nullptr) {
    error->line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    error->column = quote - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    error->message = "this kelhost was built without libcsv and reads no quoted fields";
  }
  return false;
}

#endif

}  // namespace kelhost

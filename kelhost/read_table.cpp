#include "kelhost/read_table.h"

#include "kelhost/read_csv.h"

#include <algorithm>

namespace kelhost {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The words of a line, split at blanks and commas, up to a '#'.
std::vector<std::string_view> words_of(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (is_blank(line[at]) || line[at] == ',')) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at]) && line[at] != ',') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

bool is_name(std::string_view word) {
  if (word.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(word[0])) return false;
  for (const char c : word)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  double ignored = 0.0;
  return !parse_number(word, &ignored);  // "nan", "inf" are numbers
}

// Names when every word is one, else nothing.
std::vector<std::string> names_of(const std::vector<std::string_view> &words) {
  std::vector<std::string> names;
  for (const std::string_view w : words) {
    if (!is_name(w)) return {};
    names.emplace_back(w);
  }
  return names;
}

// The fields of a header line as names, when they are: every field a name
// or quoted text that is no number, or, in a delimited line, empty (a
// spreadsheet's unnamed column) as long as one is not.
bool header_names(const std::vector<Field> &fields, char delimiter, std::vector<std::string> *names) {
  bool named = false;
  for (const Field &f : fields) {
    double ignored = 0.0;
    if (is_name(f.text) || (f.quoted && !trim(f.text).empty() && !parse_number(trim(f.text), &ignored))) {
      named = true;
    } else if (!(f.text.empty() && delimiter != kBlanks)) {
      return false;
    }
  }
  if (!named) return false;
  names->clear();
  for (const Field &f : fields) names->push_back(f.text);
  return true;
}

}  // namespace

std::optional<std::size_t> length_note(std::string_view line) {
  line = trim(line);
  if (line.empty() || line[0] != '#') return std::nullopt;
  line = trim(line.substr(1));
  if (line.empty() || line[0] != 'n') return std::nullopt;
  line = trim(line.substr(1));
  if (line.empty() || line[0] != '=') return std::nullopt;
  std::size_t n = 0;
  if (!parse_whole(trim(line.substr(1)), &n)) return std::nullopt;
  return n;
}

char detect_delimiter(std::string_view line) {
  // Blanks after the last field separate nothing; a tab before the first
  // one is an empty first cell of a tab-separated line, not an indent.
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  bool inside = false, comma = false, tab = false;
  for (const char c : line) {
    if (c == '"') inside = !inside;
    if (inside) continue;
    if (c == ';') return ';';
    comma = comma || c == ',';
    tab = tab || c == '\t';
  }
  return comma ? ',' : tab ? '\t' : kBlanks;
}

bool read_table(std::string_view text, const TableRules &rules, Table *table, ReadError *error) {
  *table = Table{};
  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a UTF-8 byte-order mark
  std::size_t line = 1;
  const bool skip_header = rules.skip_header;
  bool header_seen = false;
  table->delimiter = rules.delimiter;
  if (table->delimiter == 0) {
    table->delimiter = kBlanks;
    for (std::size_t from = at; from < text.size();) {
      const std::size_t newline = std::min(text.find('\n', from), text.size());
      const std::string_view content = text.substr(from, newline - from);
      if (!trim(content).empty() && trim(content)[0] != '#') {
        table->delimiter = detect_delimiter(content);
        break;
      }
      from = newline + 1;
    }
  }
  // The head: blank and comment lines, and at most one header line.
  while (at < text.size()) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view content = trim(text.substr(at, end - at));
    bool head = content.empty();
    if (!head && content[0] == '#') {
      head = true;
      if (const auto n = length_note(content)) {
        table->length_note = n;
      } else if (auto names = names_of(words_of(content.substr(1))); !names.empty()) {
        table->names = std::move(names);
      }
    } else if (!head) {
      std::vector<Field> fields;
      std::string ignored;
      // Untrimmed: a tab-separated header may begin with an empty name.
      const bool split = split_fields(text.substr(at, end - at), table->delimiter, &fields, &ignored);
      std::vector<std::string> names;
      if (header_seen) {
        // one header line at the most: what follows it is values
      } else if (split && header_names(fields, table->delimiter, &names)) {
        head = true;
      } else if (skip_header) {
        head = true;
        if (split)
          for (const Field &f : fields) names.push_back(f.text);
      }
      if (!head) break;
      table->names = std::move(names);
      header_seen = true;
    }
    if (!head) break;
    at = newline == std::string_view::npos ? text.size() : newline + 1;
    ++line;
  }

  ReadRules read_rules;
  read_rules.delimiter = table->delimiter;
  read_rules.line_runs = &table->runs;
  read_rules.part_bytes = rules.part_bytes;
  const std::size_t skipped = line - 1;
  const std::string_view values = text.substr(at);
  bool ok = false;
  if (values.find('"') == std::string_view::npos) {
    ok = read_numbers(values, &table->values, error, read_rules);
  } else {
    // Quoted values one a line ("1.5") are a table of one column, as a
    // spreadsheet writes it: read as ','-separated, where a line of several
    // blank-separated values is refused.
    if (read_rules.delimiter == kBlanks) read_rules.delimiter = table->delimiter = ',';
    ok = read_quoted(values, &table->values, error, read_rules);
  }
  if (!ok && error != nullptr) error->line += skipped;
  for (LineRun &run : table->runs) run.line += skipped;
  return ok;
}

bool table_column(const Table &table, std::size_t column, std::vector<double> *values, std::size_t *line) {
  values->clear();
  std::size_t start = 0;
  for (const LineRun &run : table.runs) {
    if (run.per_line < column) {
      *line = run.line;
      return false;
    }
    for (std::size_t l = 0; l < run.lines; ++l) values->push_back(table.values[start + l * run.per_line + column - 1]);
    start += run.lines * run.per_line;
  }
  return true;
}

}  // namespace kelhost

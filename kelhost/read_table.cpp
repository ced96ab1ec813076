#include "kelhost/read_table.h"

namespace kelhost {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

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

}  // namespace

std::optional<std::size_t> length_note(std::string_view line) {
  line = trim(line);
  if (line.empty() || line[0] != '#') return std::nullopt;
  line = trim(line.substr(1));
  if (line.empty() || line[0] != 'n') return std::nullopt;
  line = trim(line.substr(1));
  if (line.empty() || line[0] != '=') return std::nullopt;
  line = trim(line.substr(1));
  if (line.empty() || line.size() > 18) return std::nullopt;
  std::size_t n = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

bool read_table(std::string_view text, bool skip_header, Table *table, ReadError *error) {
  *table = Table{};
  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a UTF-8 byte-order mark
  std::size_t line = 1;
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
      std::vector<std::string> names = names_of(words_of(content));
      if (skip_header || !names.empty()) {
        head = true;
        table->names = std::move(names);
        skip_header = false;
      }
    }
    if (!head) break;
    at = newline == std::string_view::npos ? text.size() : newline + 1;
    ++line;
  }

  ReadRules rules;
  rules.line_runs = &table->runs;
  const std::size_t skipped = line - 1;
  const bool ok = read_numbers(text.substr(at), &table->values, error, rules);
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

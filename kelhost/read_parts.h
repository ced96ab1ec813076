// Reading a large text in parts on threads of their own: where to cut it,
// and how the parts' values, line shapes and errors join into those of one
// read of the whole text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "kelhost/large_buffer.h"
#include "kelhost/parallel.h"
#include "kelhost/read_numbers.h"

namespace kelhost {

// Offsets that cut text into `parts` shares, each cut just after a new line
// (cut_here(offset) must also allow it, e.g. outside a quoted field): the
// first offset 0, the last text.size().
template <typename CutHere>
std::vector<std::size_t> line_cuts(std::string_view text, std::size_t parts, const CutHere &cut_here) {
  std::vector<std::size_t> cuts = {0};
  for (std::size_t p = 1; p < parts; ++p) {
    std::size_t at = std::max(cuts.back(), p * text.size() / parts);
    for (;;) {
      const std::size_t newline = text.find('\n', at);
      if (newline == std::string_view::npos) {
        at = text.size();
        break;
      }
      at = newline + 1;
      if (cut_here(at)) break;
    }
    if (at == text.size()) break;
    cuts.push_back(at);
  }
  cuts.push_back(text.size());
  return cuts;
}

inline std::vector<std::size_t> line_cuts(std::string_view text, std::size_t parts) {
  return line_cuts(text, parts, [](std::size_t) { return true; });
}

// Runs read_part(part_text, at_start, runs, values, error) on each part of
// text between consecutive cuts, and joins what they read: values in order,
// runs of lines continued across a cut, line numbers counted in the whole
// text. False with *error set at the first failing part's error; *values
// then holds what came before it.
template <typename ReadPart>
bool read_in_parts(std::string_view text, const std::vector<std::size_t> &cuts, std::vector<double> *values,
                   ReadError *error, std::vector<LineRun> *line_runs, const ReadPart &read_part) {
  const std::size_t parts = cuts.size() - 1;
  if (parts == 1) return read_part(text, true, line_runs, values, error);

  std::vector<std::vector<double>> part_values(parts);
  std::vector<ReadError> part_errors(parts);
  std::vector<char> part_ok(parts, 0);
  std::vector<std::vector<LineRun>> part_runs(parts);
  run_parts(parts, [&](std::size_t p) {
    part_ok[p] = read_part(text.substr(cuts[p], cuts[p + 1] - cuts[p]), p == 0,
                           line_runs != nullptr ? &part_runs[p] : nullptr, &part_values[p], &part_errors[p]);
  });

  std::size_t total = values->size();
  for (const std::vector<double> &v : part_values) total += v.size();
  reserve_large(values, total);
  std::size_t lines_before = 0;  // new lines before the part
  for (std::size_t p = 0; p < parts; ++p) {
    if (line_runs != nullptr) {
      for (LineRun run : part_runs[p]) {
        if (!line_runs->empty() && line_runs->back().per_line == run.per_line) {
          line_runs->back().lines += run.lines;  // a run that goes on across the cut
        } else {
          run.line += lines_before;
          line_runs->push_back(run);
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

// Reading a text of numbers as a table: the head of the text (comments, the
// "# n = N" line fft writes, a header line of column names), then the
// values with the shape of their lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/read_numbers.h"

namespace kelhost {

struct Table {
  std::vector<double> values;     // every value, line after line
  std::vector<LineRun> runs;      // the shape of the lines that hold values
  std::vector<std::string> names; // column names of a header line, if any
  std::optional<std::size_t> length_note;  // N of a "# n = N" line before the values
};

// Reads text into *table. skip_header: the first line that is not a comment
// is a header whatever it holds; without it, such a line is a header when
// every word of it is a name (a letter or '_', then letters, digits and '_';
// not nan or inf). A header line of words split at blanks or commas,
// or a comment line before the values made only of such names ("#  re  im"),
// gives the column names. False with *error set as read_numbers does, line
// numbers counted in the whole text.
[[nodiscard]] bool read_table(std::string_view text, bool skip_header, Table *table, ReadError *error);

// The length N of a line "# n = N" (blanks anywhere between), or nothing.
std::optional<std::size_t> length_note(std::string_view line);

// Values of the table's column (from 1) in line order. False with *line set
// to the first line that has fewer values.
[[nodiscard]] bool table_column(const Table &table, std::size_t column, std::vector<double> *values,
                                std::size_t *line);

}  // namespace kelhost

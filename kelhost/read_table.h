// Reading a text of numbers as a table: the head of the text (comments, the
// "# n = N" line fft writes, a header line of column names), the delimiter,
// then the values with the shape of their lines.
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
  char delimiter = kBlanks;       // what separates the values of a line
};

struct TableRules {
  // The first line that is not blank or a comment is a header, whatever it
  // holds.
  bool skip_header = false;
  // kBlanks, ',', ';' or '\t'; 0: detect it (detect_delimiter) from the
  // first line that is not blank or a comment.
  char delimiter = 0;
  std::size_t part_bytes = kBytesPerPart;  // as in ReadRules
};

// The delimiter of a text whose first line of values (or header) is line:
// ';' when it holds one outside quotes, else ',' when it holds one, else a
// tab when one stands before its last field (a leading tab is an empty
// first cell, not an indent), else blanks.
char detect_delimiter(std::string_view line);

// Reads text into *table. The first line that is not blank or a comment is
// a header when rules say so or when every field of it is a name: quoted
// text that is no number, or a letter or '_' then letters, digits and '_'
// (not nan or inf); a delimited header may also hold empty names. A header
// line, or a comment line before the values made only of such names
// ("#  re  im"), gives the column names. Values with a quoted field go to
// read_csv.h's reader (quoted values without a delimiter as a ','-separated
// column), the others to read_numbers. False with *error set as they do,
// line numbers counted in the whole text.
[[nodiscard]] bool read_table(std::string_view text, const TableRules &rules, Table *table, ReadError *error);

// The length N of a line "# n = N" (blanks anywhere between), or nothing.
std::optional<std::size_t> length_note(std::string_view line);

// Values of the table's column (from 1) in line order. False with *line set
// to the first line that has fewer values.
[[nodiscard]] bool table_column(const Table &table, std::size_t column, std::vector<double> *values,
                                std::size_t *line);

}  // namespace kelhost

// Writing a matrix of doubles as kelhost prints it: one row a line.
//
//   text  aligned columns under a '#' header line, 10 significant digits;
//         the header is a comment to kelhost's own reader, to gnuplot and
//         to numpy.loadtxt alike.
//   csv   plain CSV, as spreadsheets, Python's csv and pandas read it with
//         no options: a header line of column names, then the shortest
//         decimal that reads back as the same double; no comment lines.
//   hex   C99 hexadecimal floats ("0x1.8p+1", "-0x0p+0", "inf", "nan"),
//         exact, under a '#' line of the column names.
//
// Every reader of the text and hex formats (kelhost's, gnuplot,
// numpy.loadtxt) skips a line that starts with '#'.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelhost {

enum class Format { kText, kCsv, kHex };

// The name of the csv column that holds the signal's length.
inline constexpr std::string_view kLengthColumn = "n";

// Appends the table of values.size() / names.size() rows to *out. values
// hold the rows one after the other; names name the columns. length, when
// not 0, is the length of the signal the table is the spectrum of: text and
// hex write it as a line "# n = N" after the header, csv as a last column
// kLengthColumn that holds N on every row.
void print_matrix(Format format, std::span<const std::string_view> names,
                  std::span<const double> values, std::string *out, std::size_t length = 0);

}  // namespace kelhost

// Writing a matrix of doubles as kelhost prints it: one row a line.
//
//   text  aligned columns under a '#' header line, 10 significant digits;
//         the header is a comment to kelhost's own reader, to gnuplot and
//         to numpy.loadtxt alike.
//   csv   a header line of column names, then the shortest decimal that
//         reads back as the same double.
//   hex   C99 hexadecimal floats ("0x1.8p+1", "-0x0p+0", "inf", "nan"),
//         exact, under a '#' line of the column names.
//
// Every reader of these formats (kelhost's, gnuplot, numpy.loadtxt) skips a
// line that starts with '#'.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelhost {

enum class Format { kText, kCsv, kHex };

// Appends the table of values.size() / names.size() rows to *out. values
// hold the rows one after the other; names name the columns. note, when not
// empty, is whole comment lines ("# n = 5\n") written after the header.
void print_matrix(Format format, std::span<const std::string_view> names,
                  std::span<const double> values, std::string *out, std::string_view note = {});

}  // namespace kelhost

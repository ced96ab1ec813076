// Reading the numbers kelhost hands to the module.
//
// The text is a list of real numbers separated by white space, commas or new
// lines; '#' starts a comment that runs to the end of its line. A number is a
// decimal ("3", "-0.25", "+1e-3", ".5"), a C99 hexadecimal float ("0x1.8p+1",
// "-0X.4P-2"), or one of nan, inf and infinity in any case, with an optional
// sign. Two commas with nothing but blanks between them are an error (a
// missing value), so an empty spreadsheet cell does not silently shorten
// the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelhost {

// Where the reader stopped and why. line and column count from 1; column
// counts bytes.
struct ReadError {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;  // e.g. "\"1.2.3\" is not a number"
};

// Parses one token, the whole of it, into *value. False when the token is
// not a number of the form above, or its magnitude is too large for a
// double (a value too small becomes a subnormal or zero, as the nearest
// double).
[[nodiscard]] bool parse_number(std::string_view token, double *value);

// Consecutive lines of the text that hold the same count of values (lines
// without values between them do not count): the first one's number (from
// 1), the count a line, and how many lines.
struct LineRun {
  std::size_t line = 0;
  std::size_t per_line = 0;
  std::size_t lines = 0;
};

// What a reader asks of the text beyond numbers and separators.
struct ReadRules {
  // When not empty and the first line is exactly this (blanks around it
  // ignored), that line is a header and is skipped.
  std::string_view header;
  // When nonzero, every line that holds a value holds exactly this many.
  std::size_t per_line = 0;
  // Added to the message about a line of the wrong count, e.g. "the real
  // and the imaginary part of one coefficient".
  std::string_view per_line_what;
  // When set, receives the runs of lines that hold values, in order, each
  // run appended or continued: the shape of a table of several columns.
  std::vector<LineRun> *line_runs = nullptr;
};

// Appends every number of text to *values, in order. False with *error set
// at the first token that is not a number, the first missing value or the
// first line of the wrong count; *values then holds what came before.
[[nodiscard]] bool read_numbers(std::string_view text, std::vector<double> *values,
                                ReadError *error, const ReadRules &rules = {});

}  // namespace kelhost

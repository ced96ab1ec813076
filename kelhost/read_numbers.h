// Reading the numbers kelhost hands to the module.
//
// The text is lines of real numbers, separated either by blanks or by one
// delimiter (',', ';' or a tab) with blanks allowed around each value; '#'
// starts a comment that runs to the end of its line. A number is a decimal
// ("3", "-0.25", "+1e-3", ".5"), a C99 hexadecimal float ("0x1.8p+1",
// "-0X.4P-2"), or one of nan, inf and infinity in any case, with an optional
// sign.
//
// Nothing is guessed: an empty cell of a delimited line (first, last or
// between two delimiters; a delimiter at the end of a line is an empty last
// cell, as spreadsheets write none) is a missing value, a cell that holds
// two blank-separated numbers could be one number with decimal commas, and a
// comma that is not the delimiter could be a decimal comma; each is an error
// at its line and column. Quoted fields are read_csv.h's.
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

// Parses a whole number written in decimal digits only (no sign, no
// blanks, no other base: "010" is ten) into *value. False otherwise, and
// when it holds more than 18 digits or is beyond std::size_t, as it can be
// on a 32-bit target.
[[nodiscard]] bool parse_whole(std::string_view digits, std::size_t *value);

// Consecutive lines of the text that hold the same count of values (lines
// without values between them do not count): the first one's number (from
// 1), the count a line, and how many lines.
struct LineRun {
  std::size_t line = 0;
  std::size_t per_line = 0;
  std::size_t lines = 0;
};

// What separates the values of a line: blanks (kBlanks), or one of the
// delimiters ',', ';' and '\t'.
inline constexpr char kBlanks = ' ';

// The blanks of every reader: white space other than the new line.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Texts shorter than this are read on the calling thread; longer ones are cut
// at line ends into parts of at least this many bytes.
inline constexpr std::size_t kBytesPerPart = std::size_t{1} << 20;

// What a reader asks of the text beyond numbers.
struct ReadRules {
  char delimiter = kBlanks;
  // When set, receives the runs of lines that hold values, in order, each
  // run appended or continued: the shape of a table of several columns.
  std::vector<LineRun> *line_runs = nullptr;
  // The least bytes a part read on a thread of its own holds; tests and the
  // fuzzers make it small to reach the cuts, or SIZE_MAX for one thread.
  std::size_t part_bytes = kBytesPerPart;
};

// How messages name a delimiter: "','", "';'", "tab", "blank".
std::string_view delimiter_name(char delimiter);

// What every refusal of a possible decimal comma says.
inline constexpr std::string_view kNoDecimalCommas =
    "kelhost reads no decimal commas (write 1.5, not 1,5)";

// The token quoted for a message: at most 40 bytes, bytes that do not print
// shown as \xHH.
std::string quote_token(std::string_view token);

// Checks one cell of a delimited line (blanks around it already trimmed) and
// parses it into *value; false with *message set when it is empty, holds
// blank-separated words, holds a comma that is not the delimiter or is not a
// number.
[[nodiscard]] bool parse_cell(std::string_view cell, char delimiter, double *value, std::string *message);

// The sentence for a missing value at the end of a delimited line.
std::string missing_last_value(char delimiter);

// Appends every number of text to *values, in order. False with *error set
// at the first token that is not a number and the first missing or
// ambiguous value; *values then holds what came before.
[[nodiscard]] bool read_numbers(std::string_view text, std::vector<double> *values,
                                ReadError *error, const ReadRules &rules = {});

}  // namespace kelhost

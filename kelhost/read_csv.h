// Reading a delimited text that holds quoted fields ("1.5", "a ""b"" c",
// a field over several lines), through Debian's libcsv in its strict mode:
// a quote inside an unquoted field, text after a closing quote or a quoted
// field never closed is an error, not a guess.
//
// Each field is a cell as read_numbers.h checks it (blanks around it
// trimmed, quoted or not): an empty one is a missing value, one of
// blank-separated words or with a comma that is not the delimiter is
// ambiguous. Blank lines hold nothing; '#' outside a quoted field starts a
// comment. Line and column of an error are those of the field's first byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/read_numbers.h"

namespace kelhost {

// False when kelhost was built without libcsv (the i386 build): then a
// quoted field is refused with a sentence that says so.
bool quoted_fields_available();

// Appends the values of text, whose fields are separated by
// rules.delimiter (',', ';' or '\t'), to *values, as read_numbers does.
// A large text is cut into parts only at line ends outside quoted fields.
[[nodiscard]] bool read_quoted(std::string_view text, std::vector<double> *values, ReadError *error,
                               const ReadRules &rules);

struct Field {
  std::string text;  // unquoted, blanks around it trimmed
  bool quoted = false;
};

// The fields of one line (a header). delimiter kBlanks splits at runs of
// blanks. False with *error set when a quote is misplaced or never closed on
// the line.
[[nodiscard]] bool split_fields(std::string_view line, char delimiter, std::vector<Field> *fields,
                                std::string *error);

}  // namespace kelhost

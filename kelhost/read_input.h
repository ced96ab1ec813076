// Reading kelhost's whole input into one buffer.
#pragma once

#include <string>

namespace kelhost {

// Reads all of path into *text; "-" reads standard input. False with *error
// set ("cannot open data.txt: No such file or directory") when it cannot.
[[nodiscard]] bool read_input(const std::string &path, std::string *text, std::string *error);

// How messages name the input: the path, or "<stdin>".
std::string input_name(const std::string &path);

}  // namespace kelhost

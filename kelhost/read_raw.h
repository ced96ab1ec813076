// Raw binary input: little-endian numbers one after the other, no header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelhost {

enum class RawKind {
  kF64,  // IEEE double, 8 bytes, taken as it is
  kF32,  // IEEE float, 4 bytes, widened exactly
  kS16,  // signed 16-bit integer, divided by 32768 as audio files are: [-1, 1)
};

// Appends the values of bytes to *values. False with *error set when the
// byte count is not a whole number of values.
[[nodiscard]] bool read_raw(std::string_view bytes, RawKind kind, std::vector<double> *values,
                            std::string *error);

}  // namespace kelhost

// The part size the fuzz targets hand kelhost's threaded reader, so that a
// small input takes the path a large one does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace fuzz {

// A part size that cuts a text of size bytes into 2 to 8 parts, mostly 2 or
// 3, when what is read in parts (the values after a header) is at least
// parts / (parts + 1) of size: each thread costs far more than reading a
// small text, and two parts already meet at a cut.
inline std::size_t part_bytes_for(std::size_t size, std::uint8_t choice) {
  static constexpr std::size_t kParts[] = {2, 2, 2, 3, 3, 4, 5, 8};
  return std::max<std::size_t>(1, size / (kParts[choice % std::size(kParts)] + 1));
}

}  // namespace fuzz

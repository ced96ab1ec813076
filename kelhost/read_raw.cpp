/*
 * Turns a byte string of fixed-width little-endian values into doubles. read_raw checks the length
 * first, then builds each value's bytes into an integer with little_endian, and reinterprets or
 * scales that integer according to the kind.
 */
#include "kelhost/read_raw.h"

#include <bit>
#include <cstdint>

namespace kelhost {

namespace {

// The little-endian unsigned integer of `width` bytes at p.
uint64_t little_endian(const char *p, std::size_t width) {
  uint64_t word = 0;
  // Starts at the last byte so that it ends up the most significant: the bytes 01 02 give 0x0201.
  for (std::size_t i = width; i-- > 0;) word = (word << 8) | static_cast<unsigned char>(p[i]);
  return word;
}

}  // namespace

bool read_raw(std::string_view bytes, RawKind kind, std::vector<double> *values, std::string *error) {
  const std::size_t width = kind == RawKind::kF64 ? 8 : kind == RawKind::kF32 ? 4 : 2;
  if (bytes.size() % width != 0) {
    *error = "holds " + std::to_string(bytes.size()) + " bytes, not a whole number of " +
             std::to_string(width) + "-byte values";
    return false;
  }
  values->reserve(values->size() + bytes.size() / width);
  for (std::size_t at = 0; at < bytes.size(); at += width) {
    const uint64_t word = little_endian(bytes.data() + at, width);
    switch (kind) {
      case RawKind::kF64:
        values->push_back(std::bit_cast<double>(word));
        break;
      case RawKind::kF32:
        values->push_back(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(word))));
        break;
      case RawKind::kS16:
        // Casting to int16_t makes 0xFFFF read as -1, which becomes -1/32768.
        values->push_back(static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(word))) / 32768.0);
        break;
    }
  }
  return true;
}

}  // namespace kelhost

// Reading module records by byte offset. Every read goes through memcpy, so
// nothing depends on the alignment or the struct layout of what the module
// hands over; texts are bounded by their field width.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "host/host_abi.h"

namespace hostcore {

inline uint16_t read_u16(const unsigned char *record, int offset) {
  uint16_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

inline uint32_t read_u32(const unsigned char *record, int offset) {
  uint32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

inline intptr_t read_word(const unsigned char *record, int offset) {
  intptr_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

inline const unsigned char *read_pointer(const unsigned char *record, int offset) {
  return reinterpret_cast<const unsigned char *>(read_word(record, offset));
}

inline void write_word(void *address, intptr_t value) {
  std::memcpy(address, &value, sizeof value);
}

// A NUL-padded text field: up to its first NUL, never beyond `width` bytes.
inline std::string field_text(const unsigned char *record, int offset, std::size_t width) {
  const char *text = reinterpret_cast<const char *>(record + offset);
  return std::string(text, strnlen(text, width));
}

}  // namespace hostcore

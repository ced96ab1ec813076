#include "kelhost/safe_text.h"

#include <cstdint>

namespace kelhost {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s (Unicode's
// table 3-7: no overlong forms, no surrogates, nothing above U+10FFFF), or
// 0 when its first byte starts none.
std::size_t utf8_length(std::string_view s) {
  const auto byte = [&s](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  const auto tail = [&](std::size_t i, uint8_t lo, uint8_t hi) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  const uint8_t b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;  // E0: no overlong form
    const uint8_t hi = b == 0xED ? 0x9F : 0xBF;  // ED: no surrogate
    return tail(1, lo, hi) && tail(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const uint8_t lo = b == 0xF0 ? 0x90 : 0x80;  // F0: no overlong form
    const uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;  // F4: nothing above U+10FFFF
    return tail(1, lo, hi) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// A control character: C0, DEL, or C1 (two bytes, C2 80 .. C2 9F).
bool is_control(std::string_view sequence) {
  const auto b = static_cast<uint8_t>(sequence[0]);
  if (sequence.size() == 1) return b < 0x20 || b == 0x7F;
  return sequence.size() == 2 && b == 0xC2 && static_cast<uint8_t>(sequence[1]) <= 0x9F;
}

void append_hex(std::string *out, uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out->append("\\x");
  out->push_back(kDigits[b >> 4]);
  out->push_back(kDigits[b & 0xF]);
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_length(text);
    const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
    if (length == 0 || is_control(sequence)) {
      switch (sequence[0]) {
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\x1B': out.append("\\e"); break;
        default:
          for (const char c : sequence) append_hex(&out, static_cast<uint8_t>(c));
      }
    } else {
      out.append(sequence);
    }
    text.remove_prefix(sequence.size());
  }
  return out;
}

std::string label_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_length(text);
    if (length == 0) {
      out.append("\xEF\xBF\xBD");  // U+FFFD
      text.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = text.substr(0, length);
    if (!is_control(sequence)) out.append(sequence);
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace kelhost

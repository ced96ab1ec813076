#include "kelhost/audio_header.h"

#include <algorithm>
#include <cstddef>

namespace kelhost {

namespace {

struct Signature {
  std::string_view start;   // at offset 0
  std::size_t at;           // and, when second is not empty, second at this offset
  std::string_view second;
  std::string_view name;
};

using namespace std::string_view_literals;

// The formats libsndfile reads that announce themselves. Four letters alone
// could begin a text's header line, so each has a second mark: the form
// type of RIFF and IFF files, a binary byte after the others.
constexpr Signature kSignatures[] = {
    {"RIFF", 8, "WAVE", "WAV"},
    {"RIFX", 8, "WAVE", "WAV"},
    {"RF64", 8, "WAVE", "WAV (RF64)"},
    {"riff\x2e\x91\xcf\x11"sv, 0, "", "Wave64"},
    {"FORM", 8, "AIFF", "AIFF"},
    {"FORM", 8, "AIFC", "AIFF"},
    {"FORM", 8, "8SVX", "IFF 8SVX"},
    {"FORM", 8, "16SV", "IFF 16SV"},
    {"OggS\0"sv, 0, "", "Ogg"},
    {"fLaC", 4, "\0"sv, "FLAC"},
    {"fLaC", 4, "\x80"sv, "FLAC"},
    {".snd\0"sv, 0, "", "AU"},
    {"dns.", 7, "\0"sv, "AU"},
    {"caff\0\x01"sv, 0, "", "CAF"},
    {"NIST_1A\n", 0, "", "NIST SPHERE"},
    {"Creative Voice File\x1a", 0, "", "VOC"},
    {"MATLAB 5.0 MAT-file", 0, "", "MAT5"},
    {"Extended Instrument: ", 0, "", "XI"},
    {"PVF1\n", 0, "", "PVF"},
    {" paf\0"sv, 0, "", "PAF"},
    {"fap \0"sv, 0, "", "PAF"},
    {"\x64\xa3\x01\0"sv, 0, "", "IRCAM"},
    {"\x64\xa3\x02\0"sv, 0, "", "IRCAM"},
    {"\x64\xa3\x03\0"sv, 0, "", "IRCAM"},
    {"\x64\xa3\x04\0"sv, 0, "", "IRCAM"},
    {"\0\x01\xa3\x64"sv, 0, "", "IRCAM"},
    {"\0\x02\xa3\x64"sv, 0, "", "IRCAM"},
    {"\0\x03\xa3\x64"sv, 0, "", "IRCAM"},
    {"\0\x04\xa3\x64"sv, 0, "", "IRCAM"},
};

uint32_t word32(std::string_view bytes, std::size_t at, bool big_endian) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto b = static_cast<uint8_t>(bytes[at + (big_endian ? i : 3 - i)]);
    v = (v << 8) | b;
  }
  return v;
}

uint16_t word16(std::string_view bytes, std::size_t at, bool big_endian) {
  const auto a = static_cast<uint8_t>(bytes[at]);
  const auto b = static_cast<uint8_t>(bytes[at + 1]);
  return static_cast<uint16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
}

// The header's frame count of an IFF-like file (RIFF, RIFX, FORM): the
// chunks from byte 12, each an id, a 32-bit size and its data padded to an
// even length.
std::optional<uint64_t> chunk_frames(std::string_view bytes, bool big_endian, bool aiff) {
  uint32_t block_align = 0;
  bool plain_samples = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const uint32_t size = word32(bytes, at + 4, big_endian);
    const std::size_t data = at + 8;
    if (aiff && id == "COMM" && data + 6 <= bytes.size()) return word32(bytes, data + 2, true);
    if (!aiff && id == "fmt " && data + 16 <= bytes.size()) {
      const uint16_t tag = word16(bytes, data, big_endian);
      plain_samples = tag == 1 || tag == 3 || tag == 0xFFFE;  // integer, float, extensible
      block_align = word16(bytes, data + 12, big_endian);
    }
    if (!aiff && id == "data") {
      if (!plain_samples || block_align == 0 || size == 0 || size == 0xFFFFFFFFu) return std::nullopt;
      return size / block_align;
    }
    at = data + size + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace

std::string_view audio_signature(std::string_view bytes) {
  for (const Signature &s : kSignatures) {
    if (!bytes.starts_with(s.start)) continue;
    if (s.second.empty() || bytes.substr(std::min(s.at, bytes.size())).starts_with(s.second)) return s.name;
  }
  return {};
}

std::optional<uint64_t> header_frames(std::string_view bytes) {
  if (bytes.size() < 12) return std::nullopt;
  const std::string_view form = bytes.substr(8, 4);
  if (bytes.starts_with("RIFF") && form == "WAVE") return chunk_frames(bytes, false, false);
  if (bytes.starts_with("RIFX") && form == "WAVE") return chunk_frames(bytes, true, false);
  if (bytes.starts_with("FORM") && (form == "AIFF" || form == "AIFC")) return chunk_frames(bytes, true, true);
  return std::nullopt;
}

}  // namespace kelhost

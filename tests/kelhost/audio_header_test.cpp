// What kelhost reads from an audio file's first bytes itself: the signatures
// that make a file libsndfile refuses audio rather than text, and the frame
// count a WAV or AIFF header promises.
#include "kelhost/audio_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace std::string_literals;

TEST(AudioSignature, AudioFormatsAndTextThatLooksAlike) {
  struct Row {
    std::string bytes;
    const char *format;  // "" for none
  };
  const Row rows[] = {
      {"RIFF\xec\0\0\0WAVEfmt "s, "WAV"},
      {"RIFX\0\0\0\xecWAVE"s, "WAV"},
      {"RF64\xff\xff\xff\xffWAVEds64"s, "WAV (RF64)"},
      {"FORM\0\0\0\x04" "AIFF"s, "AIFF"},
      {"FORM\0\0\0\x04" "AIFC"s, "AIFF"},
      {"OggS\0\x02"s, "Ogg"},
      {"fLaC\0\0\0\x22"s, "FLAC"},
      {".snd\0\0\0\x18"s, "AU"},
      {"caff\0\x01\0\0"s, "CAF"},
      // Text: a header line or a table that begins with the same letters.
      {"RIFF,WAVE\n1,2\n", ""},
      {"RIFF\n1\n2\n", ""},
      {"FORM 1 2 AIFF\n", ""},
      {"OggS\n1\n", ""},
      {"fLaC,x\n", ""},
      {".snd\n", ""},
      {"caff 1\n", ""},
      {"1\n2\n3\n", ""},
      {"", ""},
      {"RIF", ""},
  };
  for (const Row &r : rows) EXPECT_EQ(kelhost::audio_signature(r.bytes), r.format) << r.bytes;
}

// A canonical WAV header of 16-bit frames: data bytes over block_align.
std::string wav_header(uint16_t tag, uint16_t channels, uint32_t data_bytes, bool big_endian = false) {
  auto put32 = [&](std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(big_endian ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](std::string &s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>(big_endian ? (v >> (8 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
  };
  std::string h = big_endian ? "RIFX" : "RIFF";
  put32(h, 36 + data_bytes);
  h += "WAVE";
  h += "LIST";  // a chunk before fmt, of odd size: padded
  put32(h, 3);
  h += "abc";
  h += '\0';
  h += "fmt ";
  put32(h, 16);
  put16(h, tag);
  put16(h, channels);
  put32(h, 8000);
  put32(h, 8000u * 2 * channels);
  put16(h, static_cast<uint16_t>(2 * channels));
  put16(h, 16);
  h += "data";
  put32(h, data_bytes);
  return h;
}

TEST(HeaderFrames, WhatTheHeaderPromises) {
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 1, 2000)), 1000u);
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 2, 2000)), 500u);
  EXPECT_EQ(kelhost::header_frames(wav_header(3, 2, 4000)), 1000u);
  EXPECT_EQ(kelhost::header_frames(wav_header(0xFFFE, 1, 64)), 32u);
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 1, 2000, true)), 1000u);
  // No count to trust: compressed data, streaming writers' sizes, no data chunk.
  EXPECT_EQ(kelhost::header_frames(wav_header(0x11, 1, 2000)), std::nullopt);
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 1, 0xFFFFFFFFu)), std::nullopt);
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 1, 0)), std::nullopt);
  EXPECT_EQ(kelhost::header_frames(wav_header(1, 0, 2000)), std::nullopt);
  const std::string cut = wav_header(1, 1, 2000);
  EXPECT_EQ(kelhost::header_frames(cut.substr(0, cut.size() - 8)), std::nullopt);
  // AIFF: COMM's frame count, big-endian.
  const std::string aiff = "FORM\0\0\0\x30" "AIFFCOMM\0\0\0\x12\0\x01\0\0\x03\xe8\0\x10"s;
  EXPECT_EQ(kelhost::header_frames(aiff), 1000u);
  EXPECT_EQ(kelhost::header_frames("1\n2\n3\n4\n5\n6\n7\n"), std::nullopt);
}

}  // namespace

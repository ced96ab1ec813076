// Audio input through libsndfile: WAV, FLAC, Ogg, AIFF and every other
// format it reads, from the bytes kelhost has read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelhost {

enum class AudioRead {
  kNotAudio,  // libsndfile knows no header in the bytes (or kelhost was built without it)
  kOk,
  kFailed,    // *error says why
};

struct AudioSignal {
  std::vector<double> samples;  // one channel, integer formats scaled into [-1, 1)
  double rate = 0.0;            // the file's sample rate, Hz
  int channels = 0;
  std::string format;           // e.g. "WAV (Microsoft), Signed 16 bit PCM"
};

// Reads channel (from 1; 0: the file must hold one channel) of the audio
// file held in bytes.
[[nodiscard]] AudioRead read_audio(std::string_view bytes, std::size_t channel, AudioSignal *signal,
                                   std::string *error);

// False when kelhost was built without libsndfile.
bool audio_available();

}  // namespace kelhost

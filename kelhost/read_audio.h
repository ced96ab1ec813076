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
  // Empty, or one sentence for standard error about a file read in part
  // (its data stops short of the length its header gives), to follow the
  // file's name.
  std::string warning;
};

// Reads channel (from 1; 0: the file must hold one channel) of the audio
// file held in bytes. kNotAudio when libsndfile reads no header there and
// the bytes begin with no audio signature it knows; a file that begins like
// one but that libsndfile refuses is kFailed with libsndfile's reason. A file
// whose data stops short of the frames its header promises is read as far
// as it goes, with signal->warning naming both counts; one in which no frame
// can be read is kFailed.
[[nodiscard]] AudioRead read_audio(std::string_view bytes, std::size_t channel, AudioSignal *signal,
                                   std::string *error);

// False when kelhost was built without libsndfile.
bool audio_available();

}  // namespace kelhost

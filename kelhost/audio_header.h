// What kelhost reads from an audio file's first bytes itself, beside
// libsndfile: whether they begin with the signature of a format libsndfile
// reads (so that a file it refuses is reported as audio, not read as text),
// and the frame count that a WAV or AIFF header promises (libsndfile gives
// the count the data holds, which is less for a file cut short).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelhost {

// The name of the audio format whose signature bytes begins with ("WAV",
// "AIFF", "Ogg", "FLAC", "AU", ...), or empty. Each signature is long enough
// (or holds bytes no text does) that a text of numbers or names never
// begins with one.
std::string_view audio_signature(std::string_view bytes);

// The frames of a RIFF/RIFX WAVE file of integer or float samples (its data
// chunk's byte count over the block alignment) or of an AIFF/AIFC file (its
// COMM chunk's frame count), as the header gives them; nothing for other
// files, for compressed WAV data, and for the sizes streaming writers leave
// when they do not know the length (0 and 0xFFFFFFFF).
std::optional<uint64_t> header_frames(std::string_view bytes);

}  // namespace kelhost

// kelhost's whole input path, from the bytes of FILE to the numbers handed
// to the module: fft's signal (audio, raw numbers or a text table) and
// ifft's spectrum. Nothing is printed: each returns how it ended and one
// sentence, so that a test or a fuzzer can drive it in-process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kelhost/exit_codes.h"
#include "kelhost/options.h"
#include "kelhost/read_numbers.h"

namespace kelhost {

// The signal fft transforms.
struct Signal {
  std::vector<double> values;
  double file_rate = 0.0;    // an audio file's sample rate; 0 otherwise
  std::size_t channel = 0;   // the audio channel read (from 1); 0 for text and raw input
  std::string warning;       // as AudioSignal's: for standard error, after the input's name
};

// Reads fft's input from bytes as options say (--input, --column,
// --channel, --delimiter, --skip-header); name names the input in messages.
// bytes may be released once read. Failure::kNone, or Failure::kInput with
// *error set to one sentence that names the input (and its line and column
// when a text is wrong there). part_bytes as in ReadRules.
[[nodiscard]] Failure read_signal(const Options &options, const std::string &name, std::string &bytes,
                                  Signal *signal, std::string *error, std::size_t part_bytes = kBytesPerPart);

// Reads ifft's input: the re and im columns of a text, as *values (re, im
// of each row in turn), and *length, the signal's length that --length,
// the csv column n or the "# n = N" line gives, else 0.
[[nodiscard]] Failure read_spectrum(const Options &options, const std::string &name, std::string &bytes,
                                    std::vector<double> *values, std::size_t *length, std::string *error,
                                    std::size_t part_bytes = kBytesPerPart);

}  // namespace kelhost

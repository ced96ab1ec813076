// The first of a transform's three stages (read, call, render): from FILE to
// the argument the module is handed. The input is read (read_signal.h), its
// length checked against the longest transform the module takes before the
// module is loaded, and fft's signal windowed.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "kelhost/exit_codes.h"
#include "kelhost/notes.h"
#include "kelhost/options.h"
#include "refhost/refhost.h"

namespace kelhost {

// What the read leaves for the call and the render.
struct Request {
  bool fft = true;             // "FFT" of a signal; else "IFFT" of a half spectrum
  std::string function;        // "FFT" or "IFFT"
  std::string name;            // the input as messages name it
  refhost::Matrix argument;    // fft: n x 1 (1 x n with --row); ifft: rows x 2
  std::size_t count = 0;       // the values read: fft's n, ifft's 2 x rows
  std::size_t length = 0;      // ifft: the signal's length the input or --length states; 0: none
  double window_sum = 0.0;     // fft: the sum of the window; 0: no window
  double file_rate = 0.0;      // fft: an audio file's sample rate; 0: none
  bool finite_input = true;    // every value handed over is finite
};

// Whether every value is finite: of the input, and of the result the call
// judges by it.
inline bool all_finite(std::span<const double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Reads options.file for options.command (kFft or kIfft) into *request.
// Failure::kInput, with its sentence in *notes, when the input cannot be
// read, is not what the command reads or is longer than the module takes;
// a warning about an input that is read anyway goes to *notes as well.
[[nodiscard]] Failure read_request(const Options &options, Request *request, Notes *notes);

}  // namespace kelhost

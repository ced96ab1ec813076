// kelhost's command line, read by CLI11: the commands fft, ifft and info,
// each with its own options and its own --help.
#pragma once

#include <cstddef>
#include <string>

#include "kelhost/print_matrix.h"
#include "kelhost/spectrum_rows.h"
#include "kelhost/window.h"

namespace kelhost {

enum class Command { kFft, kIfft, kInfo, kHelp, kVersion };

// How fft reads its input. kAuto: an audio file when libsndfile knows its
// header, text otherwise.
enum class InputKind { kAuto, kText, kAudio, kF64, kF32, kS16 };

struct Options {
  Command command = Command::kHelp;
  std::string help;          // kHelp: the help of the command asked about
  std::string file = "-";    // "-": standard input
  Format format = Format::kText;
  std::string module;        // empty: look beside kelhost
  bool trace = false;        // every host service call on standard error

  // Reading the input.
  InputKind input = InputKind::kAuto;
  std::size_t column = 0;    // fft, text: keep only this column (from 1); 0: one column
  std::string column_name;   // fft, text: keep only the column of this name in the header
  char delimiter = 0;        // text: kBlanks, ',', ';' or '\t'; 0: detect it
  bool skip_header = false;  // text: the first line is a header, whatever it holds
  std::size_t channel = 0;   // fft, audio: this channel (from 1); 0: the only one

  // fft.
  bool row = false;          // hand the module a 1 x n row
  bool has_rate = false;     // --rate given
  double rate = 0.0;         // samples a second, finite and positive
  Window window = Window::kRect;
  Scale scale = Scale::kRaw;
  bool scale_given = false;  // --scale given: print the magnitude columns
  bool db = false;           // magnitude as 20 log10, floored
  std::string plot;          // picture of the magnitude spectrum, .png or .svg

  // ifft.
  std::size_t length = 0;    // the signal's length n; 0: from the input's "# n = N"
};

// Reads argv. False with *error set (one sentence, no program name, made
// printable, then a line that says where help is) when the command line
// cannot be used. Each option's text is checked as CLI11 reads it, by the
// option's own validator: a choice among names, a whole number from 1 on,
// a positive sample rate, a picture's name.
[[nodiscard]] bool parse_options(int argc, const char *const *argv, Options *options,
                                 std::string *error);

}  // namespace kelhost

// kelhost's command line.
#pragma once

#include <string>

#include "kelhost/print_matrix.h"

namespace kelhost {

enum class Command { kFft, kIfft, kInfo, kHelp, kVersion };

struct Options {
  Command command = Command::kHelp;
  std::string file = "-";    // "-": standard input
  Format format = Format::kText;
  bool row = false;          // fft: hand the module a 1 x n row
  bool has_rate = false;     // fft: print frequency, magnitude and phase
  double rate = 0.0;         // samples a second, finite and positive
  std::string module;        // empty: look beside kelhost
  bool trace = false;        // every host service call on standard error
};

// Exit codes, as --help states them.
enum ExitCode {
  kExitOk = 0,
  kExitUsage = 1,   // bad command line, unreadable or bad input, output not written
  kExitModule = 2,  // the module cannot be found or loaded, or lacks the function
  kExitStatus = 3,  // the module's function failed
};

// Reads argv. False with *error set (one sentence, no program name) when
// the command line cannot be used.
[[nodiscard]] bool parse_options(int argc, const char *const *argv, Options *options,
                                 std::string *error);

// The text of --help.
std::string help_text();

}  // namespace kelhost

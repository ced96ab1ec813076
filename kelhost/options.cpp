#include "kelhost/options.h"

#include <cmath>
#include <string_view>

#include "kelhost/read_numbers.h"

namespace kelhost {

namespace {

bool set_format(std::string_view value, Options *options, std::string *error) {
  if (value == "text") {
    options->format = Format::kText;
  } else if (value == "csv") {
    options->format = Format::kCsv;
  } else if (value == "hex") {
    options->format = Format::kHex;
  } else {
    *error = "--format takes text, csv or hex, not \"" + std::string(value) + "\"";
    return false;
  }
  return true;
}

bool set_rate(std::string_view value, Options *options, std::string *error) {
  double rate = 0.0;
  if (!parse_number(value, &rate) || !std::isfinite(rate) || rate <= 0.0) {
    *error = "--rate takes the sample rate in Hz, a positive number, not \"" + std::string(value) + "\"";
    return false;
  }
  options->has_rate = true;
  options->rate = rate;
  return true;
}

}  // namespace

bool parse_options(int argc, const char *const *argv, Options *options, std::string *error) {
  *options = Options{};
  std::string_view command;
  bool have_command = false;
  bool have_file = false;
  bool have_format = false;
  bool only_positional = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (only_positional || arg == "-" || arg.empty() || arg[0] != '-') {
      if (!have_command) {
        command = arg;
        have_command = true;
      } else if (!have_file) {
        options->file = std::string(arg);
        have_file = true;
      } else {
        *error = "too many arguments: \"" + std::string(arg) + "\"";
        return false;
      }
      continue;
    }
    if (arg == "--") {
      only_positional = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options->command = Command::kHelp;
      return true;
    }
    if (arg == "--version") {
      options->command = Command::kVersion;
      return true;
    }
    if (arg == "--row") {
      options->row = true;
      continue;
    }
    if (arg == "--trace") {
      options->trace = true;
      continue;
    }

    // Options with a value: "--name value" or "--name=value".
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (name != "--format" && name != "--rate" && name != "--module") {
      *error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      *error = std::string(name) + " needs a value";
      return false;
    }
    if (name == "--format") {
      if (!set_format(value, options, error)) return false;
      have_format = true;
    } else if (name == "--rate") {
      if (!set_rate(value, options, error)) return false;
    } else {
      if (value.empty()) {
        *error = "--module needs the path of a module";
        return false;
      }
      options->module = std::string(value);
    }
  }

  if (!have_command) {
    *error = "no command given: fft, ifft or info";
    return false;
  }
  if (command == "fft") {
    options->command = Command::kFft;
  } else if (command == "ifft") {
    options->command = Command::kIfft;
  } else if (command == "info") {
    options->command = Command::kInfo;
  } else {
    *error = "unknown command \"" + std::string(command) + "\": fft, ifft or info";
    return false;
  }
  if (options->command != Command::kFft && (options->row || options->has_rate)) {
    *error = std::string(options->row ? "--row" : "--rate") + " applies to fft only";
    return false;
  }
  if (options->command == Command::kInfo && (have_file || have_format)) {
    *error = have_file ? "info reads no input file" : "--format applies to fft and ifft only";
    return false;
  }
  return true;
}

std::string help_text() {
  return R"(Usage: kelhost [OPTIONS] COMMAND [FILE]

Runs the kelifft module's built-in functions on numbers from FILE, or from
standard input when FILE is missing or "-".

Commands:
  fft     FILE holds real numbers x[0] ... x[n-1], n >= 2, separated by blanks,
          commas or new lines. Prints the half spectrum X[0] ... X[n/2], one
          frequency a line: real part, imaginary part, where
          X[k] = sum of x[j] * exp(+2 pi i j k / n), unscaled.
  ifft    FILE holds one coefficient a line, real and imaginary part, as fft
          prints them. Prints n real values, one a line: n = 1 for one line,
          else 2*lines - 1 when the last imaginary part is nonzero and
          2*lines - 2 when it is zero. Unscaled: ifft of fft of x is n * x.
  info    What the module tells its host: key text, release texts, build
          date, notice, module name, registered functions.

In FILE, '#' starts a comment that runs to the end of its line. Numbers are
decimal (-1.5, +2e-3), hexadecimal floats (0x1.8p+1), nan, inf or infinity.

Options:
  --format text|csv|hex  text (default): aligned columns under a '#' header,
                         10 significant digits; csv: a header line, then the
                         shortest decimals that read back exactly; hex: C99
                         hexadecimal floats, exact, no header
  --rate HZ              fft: the sample rate; each line also gets frequency
                         (k * HZ / n), magnitude and phase (radians, atan2 of
                         im and re): freq, re, im, magnitude, phase
  --row                  fft: hand the module a 1 x n row instead of a column
  --module PATH          the module to load; default: the one built beside
                         kelhost, else the installed one
  --trace                print every host service call on standard error
  -h, --help             this text
  --version              kelhost's version

Exit status:
  0  success
  1  bad command line, input that cannot be read or is not numbers, or
     output that cannot be written
  2  the module cannot be found or loaded, or lacks the function
  3  the module's function failed; its status is shown in words
)";
}

}  // namespace kelhost

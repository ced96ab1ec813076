#include "kelhost/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string_view>

#include "kelhost/read_numbers.h"

namespace kelhost {

namespace {

constexpr const char *kExitStatusText = R"(Exit status:
  0  success
  1  bad command line, input that cannot be read or is not what the command
     reads, or output that cannot be written
  2  the module cannot be found or loaded, or lacks the function
  3  the module's function failed; its status is shown in words
  4  the module returned status 0, but its result is not the answer: values
     that overflowed (inf or nan from finite input), or a signal of another
     length than the spectrum was made from; or a magnitude, amplitude or
     power column beyond the largest double (--db prints it))";

constexpr const char *kFftText = R"(FFT of a real signal x[0] ... x[n-1], n >= 2: prints the half spectrum
X[0] ... X[n/2], one frequency a line: real part, imaginary part, where
X[k] = sum of x[j] * exp(+2 pi i j k / n), unscaled.

FILE is text: one value a line, or all values on one line; '#' starts a
comment. A table of several columns needs --column K or --column NAME; its
values are separated by blanks, or by ',', ';' or a tab (found on the first
line, or given with --delimiter), quoted fields allowed; a first line of
names is a header. An empty cell, a delimiter at the end of a line, and a
cell or token that could be read two ways ("1,5 2,5": kelhost reads no
decimal commas) are refused with their line and column. Or an audio file
libsndfile reads (WAV, FLAC, ...): one channel, samples in [-1, 1], its
sample rate as --rate. Or raw little-endian numbers with --input
f64|f32|s16 (s16 divided by 32768, as audio is).
Every format gives the signal's length n for ifft to read: text and hex as
a line "# n = N", csv (plain CSV, no comment lines) as a last column n that
holds N on every row.)";

constexpr const char *kIfftText = R"(IFFT of a half spectrum: FILE holds one coefficient a line, real and
imaginary part, as fft prints them (fft's csv output, and its output with
--rate, --scale or --db, reads back through its header line of column
names: re, im and n by name). Prints n real values, one a line, unscaled:
ifft of fft of x is n * x. The module takes n from the last line: 2*lines
- 1 when its imaginary part is nonzero, 2*lines - 2 when it is zero; when
the input's "# n = N" line, its csv column n (the same on every row) or
--length says otherwise, ifft fails (exit 4) rather than print a signal of
the wrong length.)";

// CLI11 reads the option as text; these turn it into the value with a
// sentence of kelhost's own when it is not one.
std::string parse_rate(std::string_view name, const std::string &text, double *value) {
  if (!parse_number(text, value) || !std::isfinite(*value) || *value <= 0.0)
    return std::string(name) + " takes the sample rate in Hz, a positive number, not \"" + text + "\"";
  return "";
}

std::string parse_count(std::string_view name, const std::string &text, std::size_t *value) {
  std::size_t count = 0;
  bool ok = !text.empty() && text.size() <= 18;
  for (const char c : text) ok = ok && c >= '0' && c <= '9';
  if (ok) {
    for (const char c : text) count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  if (!ok || count == 0) return std::string(name) + " takes a whole number from 1 on, not \"" + text + "\"";
  *value = count;
  return "";
}

template <typename Value>
struct Choice {
  const char *text;
  Value value;
};

template <typename Value, std::size_t N>
std::string parse_choice(std::string_view name, const std::string &text, const Choice<Value> (&choices)[N],
                         Value *value) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (text == choices[i].text) {
      *value = choices[i].value;
      return "";
    }
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(choices[i].text);
  }
  return std::string(name) + " takes " + list + ", not \"" + text + "\"";
}

constexpr Choice<Format> kFormats[] = {{"text", Format::kText}, {"csv", Format::kCsv}, {"hex", Format::kHex}};
constexpr Choice<InputKind> kInputs[] = {{"auto", InputKind::kAuto}, {"text", InputKind::kText},
                                         {"audio", InputKind::kAudio}, {"f64", InputKind::kF64},
                                         {"f32", InputKind::kF32}, {"s16", InputKind::kS16}};
constexpr Choice<char> kDelimiters[] = {
    {",", ','}, {";", ';'}, {"tab", '\t'}, {"space", kBlanks}, {"whitespace", kBlanks}};
constexpr Choice<Window> kWindows[] = {{"rect", Window::kRect}, {"hann", Window::kHann},
                                       {"hamming", Window::kHamming}, {"blackman", Window::kBlackman}};
constexpr Choice<Scale> kScales[] = {{"raw", Scale::kRaw}, {"amplitude", Scale::kAmplitude},
                                     {"power", Scale::kPower}};

// The option texts as given, before they are checked.
struct Given {
  std::string format, input, column, channel, rate, window, scale, length, delimiter;
};

// Each given option into *options; the first sentence of what is wrong, or "".
std::string take(const CLI::App &command, const Given &given, Options *options) {
  auto given_option = [&](const char *name) { return command.get_option_no_throw(name) != nullptr &&
                                                     command.get_option_no_throw(name)->count() > 0; };
  std::string error;
  if (given_option("--format")) error = parse_choice("--format", given.format, kFormats, &options->format);
  if (error.empty() && given_option("--input"))
    error = parse_choice("--input", given.input, kInputs, &options->input);
  if (error.empty() && given_option("--column")) {
    // Digits pick a column by its place, anything else by its header name.
    if (!given.column.empty() && given.column.find_first_not_of("0123456789") != std::string::npos) {
      options->column_name = given.column;
    } else {
      error = parse_count("--column", given.column, &options->column);
    }
  }
  if (error.empty() && given_option("--delimiter"))
    error = parse_choice("--delimiter", given.delimiter, kDelimiters, &options->delimiter);
  if (error.empty() && given_option("--channel"))
    error = parse_count("--channel", given.channel, &options->channel);
  if (error.empty() && given_option("--rate")) {
    error = parse_rate("--rate", given.rate, &options->rate);
    options->has_rate = error.empty();
  }
  if (error.empty() && given_option("--window"))
    error = parse_choice("--window", given.window, kWindows, &options->window);
  if (error.empty() && given_option("--scale")) {
    error = parse_choice("--scale", given.scale, kScales, &options->scale);
    options->scale_given = true;
  }
  if (error.empty() && given_option("--length")) error = parse_count("--length", given.length, &options->length);
  if (error.empty() && !options->plot.empty()) {
    const std::string &p = options->plot;
    const bool known = (p.size() > 4 && (p.ends_with(".png") || p.ends_with(".svg")));
    if (!known) error = "--plot takes a file name that ends in .png or .svg, not \"" + p + "\"";
  }
  if (error.empty() && (options->column != 0 || !options->column_name.empty()) &&
      options->input != InputKind::kAuto && options->input != InputKind::kText)
    error = "--column applies to text input only";
  if (error.empty() && options->delimiter != 0 && options->input != InputKind::kAuto &&
      options->input != InputKind::kText)
    error = "--delimiter applies to text input only";
  return error;
}

}  // namespace

bool parse_options(int argc, const char *const *argv, Options *options, std::string *error) {
  *options = Options{};
  Given given;
  CLI::App app("Runs the kelifft module's built-in functions FFT and IFFT on numbers from FILE,\n"
               "or from standard input when FILE is missing or \"-\".",
               "kelhost");
  app.footer(std::string("Run \"kelhost fft --help\" or \"kelhost ifft --help\" for a command's options.\n\n") +
             kExitStatusText);
  app.fallthrough();
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "kelhost's version");
  app.add_option("--module", options->module,
                 "the module to load; default: the one built beside\nkelhost, else the installed one")
      ->type_name("PATH");
  app.add_flag("--trace", options->trace, "print every host service call on standard error");
  // --format may also come before the command, as "kelhost --format hex fft".
  std::string format_before;
  app.add_option("--format", format_before)->group("");

  auto add_common = [&](CLI::App *command) {
    command->add_option("FILE", options->file, "the input; \"-\" or none: standard input")->type_name("");
    command->add_option("--format", given.format,
                        "text (default): aligned columns under a '#' header,\n"
                        "10 significant digits; csv: plain CSV, a header line,\n"
                        "then the shortest decimals that read back exactly\n"
                        "(fft: a last column n, the signal's length); hex:\n"
                        "C99 hexadecimal floats, exact")
        ->type_name("text|csv|hex");
    command->add_flag("--skip-header", options->skip_header,
                      "the first line is a header, whatever it holds (a\n"
                      "first line of names only is one anyway)");
    command->add_option("--delimiter", given.delimiter,
                        "text: what separates the values of a line; without\n"
                        "it, ';', ',' or a tab when the first line holds one,\n"
                        "else blanks")
        ->type_name(",|;|tab|space");
  };

  CLI::App *fft = app.add_subcommand("fft", "the half spectrum of a real signal");
  fft->footer(std::string(kFftText) + "\n\n" + kExitStatusText);
  add_common(fft);
  fft->add_option("--input", given.input, "what FILE holds; auto (default): audio when\n"
                                          "libsndfile knows it, else text; f64, f32, s16: raw\n"
                                          "little-endian numbers")
      ->type_name("auto|text|audio|f64|f32|s16");
  fft->add_option("--column", given.column,
                  "text: the signal is column K (1 = the first) of a\n"
                  "table, or the column the header names NAME")
      ->type_name("K|NAME");
  fft->add_option("--channel", given.channel, "audio: the signal is channel K (1 = the first)")->type_name("K");
  fft->add_option("--rate", given.rate,
                  "the sample rate (audio: the file's by default); each\n"
                  "line gets freq (k * HZ / n), re, im, magnitude,\n"
                  "phase (radians, atan2 of im and re)")
      ->type_name("HZ");
  fft->add_option("--window", given.window,
                  "multiply the signal by this window first; coherent\n"
                  "gain 1, 0.5, 0.54, 0.42 (rect, hann, hamming,\nblackman)")
      ->type_name("rect|hann|hamming|blackman");
  fft->add_option("--scale", given.scale,
                  "the magnitude column: raw |X[k]| (default);\n"
                  "amplitude: a sine of amplitude A on a row shows A,\n"
                  "the window's gain corrected; power: amplitude squared")
      ->type_name("raw|amplitude|power");
  fft->add_flag("--db", options->db, "the magnitude column in decibels, 20 log10 (power:\n"
                                     "10 log10), never below -300");
  fft->add_option("--plot", options->plot, "also draw the magnitude column with gnuplot (on the\n"
                                           "PATH) into FILE, .png or .svg")
      ->type_name("FILE");
  fft->add_flag("--row", options->row, "hand the module a 1 x n row instead of a column");

  CLI::App *ifft = app.add_subcommand("ifft", "the real signal of a half spectrum");
  ifft->footer(std::string(kIfftText) + "\n\n" + kExitStatusText);
  add_common(ifft);
  ifft->add_option("--length", given.length,
                   "the signal's length n; without it, the input's\n\"# n = N\" line or csv column n")
      ->type_name("N");

  CLI::App *info = app.add_subcommand("info", "what the module tells its host: key text, release\n"
                                              "texts, build date, notice, module name, functions");
  info->footer(kExitStatusText);

  auto try_help = [&] {
    for (const CLI::App *command : {fft, ifft, info})
      if (command->parsed()) return "Try \"kelhost " + command->get_name() + " --help\".";
    return std::string("Try \"kelhost --help\".");
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    options->command = Command::kHelp;
    options->help = app.help();
    return true;
  } catch (const CLI::ParseError &e) {
    *error = std::string(e.what()) + "\n" + try_help();
    return false;
  }
  if (version) {
    options->command = Command::kVersion;
    return true;
  }
  if (fft->parsed()) {
    options->command = Command::kFft;
  } else if (ifft->parsed()) {
    options->command = Command::kIfft;
  } else if (info->parsed()) {
    options->command = Command::kInfo;
  } else {
    *error = "no command given: fft, ifft or info\n" + try_help();
    return false;
  }
  const CLI::App &command = options->command == Command::kFft ? *fft : *ifft;
  const bool format_first = app.get_option("--format")->count() > 0;
  if (options->command == Command::kInfo && format_first) {
    *error = "--format applies to fft and ifft only\n" + try_help();
    return false;
  }
  if (format_first && command.get_option("--format")->count() == 0) {
    if (const std::string wrong = parse_choice("--format", format_before, kFormats, &options->format);
        !wrong.empty()) {
      *error = wrong + "\n" + try_help();
      return false;
    }
  }
  if (options->command != Command::kInfo) {
    if (const std::string wrong = take(command, given, options); !wrong.empty()) {
      *error = wrong + "\n" + try_help();
      return false;
    }
  }
  return true;
}

}  // namespace kelhost

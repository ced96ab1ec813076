/*
 * Turns argv into an Options value using CLI11. parse_options resets *options, registers the
 * top-level options and the fft, ifft and info subcommands, then parses. Each option's text is
 * first checked by a validator built from the tables and helpers here; only then does its callback
 * convert the text and store it in *options. After parsing, it settles the command, handles help
 * and --version, applies a --format given before the command, and refuses options that do not fit
 * the input kind. Every refusal goes through one path that makes the sentence printable and adds a
 * line saying where help is.
 */
#include "kelhost/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "kelhost/exit_codes.h"

#include "kelhost/read_numbers.h"
#include "kelhost/safe_text.h"

namespace kelhost {

namespace {

// fft's help footer, shown below its options and followed by the exit statuses.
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

// ifft's footer. As an example of its length rule, 5 lines whose last imaginary part is nonzero
// give n = 9; a zero last imaginary part gives n = 8.
constexpr const char *kIfftText = R"(IFFT of a half spectrum: FILE holds one coefficient a line, real and
imaginary part, as fft prints them (fft's csv output, and its output with
--rate, --scale or --db, reads back through its header line of column
names: re, im and n by name). Prints n real values, one a line, unscaled:
ifft of fft of x is n * x. The module takes n from the last line: 2*lines
- 1 when its imaginary part is nonzero, 2*lines - 2 when it is zero; when
the input's "# n = N" line, its csv column n (the same on every row) or
--length says otherwise, ifft fails (exit 4) rather than print a signal of
the wrong length.)";

// A name the user may type and the value it stands for; choose and one_of match the text against
// these names exactly, in table order.
template <typename Value>
struct Choice {
  const char *text;
  Value value;
};

constexpr Choice<Format> kFormats[] = {{"text", Format::kText}, {"csv", Format::kCsv}, {"hex", Format::kHex}};
constexpr Choice<InputKind> kInputs[] = {{"auto", InputKind::kAuto}, {"text", InputKind::kText},
                                         {"audio", InputKind::kAudio}, {"f64", InputKind::kF64},
                                         {"f32", InputKind::kF32}, {"s16", InputKind::kS16}};
// "space" and "whitespace" both give kBlanks, so either spelling is accepted, and one_of lists
// both.
constexpr Choice<char> kDelimiters[] = {
    {",", ','}, {";", ';'}, {"tab", '\t'}, {"space", kBlanks}, {"whitespace", kBlanks}};
constexpr Choice<Window> kWindows[] = {{"rect", Window::kRect}, {"hann", Window::kHann},
                                       {"hamming", Window::kHamming}, {"blackman", Window::kBlackman}};
constexpr Choice<Scale> kScales[] = {{"raw", Scale::kRaw}, {"amplitude", Scale::kAmplitude},
                                     {"power", Scale::kPower}};

// The text a user gave, quoted for a sentence (parse_options makes the
// whole sentence printable).
std::string in_quotes(const std::string &text) { return "\"" + text + "\""; }

// Validators: each returns "" for a text its option takes, else what the
// option takes; CLI11 puts the option's name and ": " in front.

// One of choices' names, exactly as written, checked by CLI::IsMember.
template <typename Value, std::size_t N>
CLI::Validator one_of(const Choice<Value> (&choices)[N]) {
  std::vector<std::string> names;
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    names.emplace_back(choices[i].text);
    // Joins the names as "a, b or c": kFormats gives "text, csv or hex", and a one-entry table
    // gives just its name.
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + names.back();
  }
  const CLI::Validator member = CLI::IsMember(names);
  return CLI::Validator(
      [member, list](std::string &text) {
        // CLI::IsMember returns an empty string for a member; its own message is replaced by one
        // that lists every accepted name.
        return member(text).empty() ? std::string() : "takes " + list + ", not " + in_quotes(text);
      },
      "");
}

bool is_count(const std::string &text) {
  std::size_t count = 0;
  // parse_whole must take the text as a whole number, and 0 is refused, so 0 stays free to mean
  // "not given" in Options (column, channel, length).
  return parse_whole(text, &count) && count >= 1;
}

std::string not_a_count(const std::string &text) { return "takes a whole number from 1 on, not " + in_quotes(text); }

const CLI::Validator kCount([](std::string &text) { return is_count(text) ? std::string() : not_a_count(text); },
                            "");

// --column: a place (digits) or, with anything but digits, a header's name.
const CLI::Validator kColumn(
    [](std::string &text) {
      const bool digits = text.find_first_not_of("0123456789") == std::string::npos;
      // Text with any non-digit is a header name and passes; all-digit text must be a count, so
      // "0" is refused while "0x" is taken as a name.
      return !digits || is_count(text) ? std::string() : not_a_count(text);
    },
    "");

bool is_rate(const std::string &text, double *rate) {
  // Besides parsing, this refuses NaN, the infinities, zero and negative rates.
  return parse_number(text, rate) && std::isfinite(*rate) && *rate > 0.0;
}

const CLI::Validator kRate(
    [](std::string &text) {
      double rate = 0.0;
      return is_rate(text, &rate) ? std::string()
                                  : "takes the sample rate in Hz, a positive number, not " + in_quotes(text);
    },
    "");

const CLI::Validator kPicture(
    [](std::string &text) {
      // The size check refuses a bare ".png" or ".svg" with no name before it; the extension match
      // is case-sensitive.
      const bool known = text.size() > 4 && (text.ends_with(".png") || text.ends_with(".svg"));
      return known ? std::string() : "takes a file name that ends in .png or .svg, not " + in_quotes(text);
    },
    "");

// The value of the choice named text into *value; false when none is.
template <typename Value, std::size_t N>
bool choose(const Choice<Value> (&choices)[N], const std::string &text, Value *value) {
  for (const Choice<Value> &c : choices) {
    if (text == c.text) {
      *value = c.value;
      return true;
    }
  }
  return false;
}

// An option that takes one of choices, checked as CLI11 reads it and kept
// in *target.
template <typename Value, std::size_t N>
CLI::Option *add_choice(CLI::App *command, const std::string &name, const Choice<Value> (&choices)[N],
                        Value *target, const std::string &help) {
  // choices is captured by reference, which stays valid because the tables are namespace-level
  // arrays. choose's result can be ignored because CLI11 runs check() before the callback, and the
  // check has already refused unknown names.
  const auto keep = [&choices, target](const std::string &text) { (void)choose(choices, text, target); };
  return command->add_option_function<std::string>(name, keep, help)->check(one_of(choices));
}

// An option that takes a whole number from 1 on, kept in *target.
CLI::Option *add_count(CLI::App *command, const std::string &name, std::size_t *target, const std::string &help) {
  // The result is ignored for the same reason: kCount has already refused anything parse_whole
  // would not take as a count.
  const auto keep = [target](const std::string &text) { (void)parse_whole(text, target); };
  return command->add_option_function<std::string>(name, keep, help)->check(kCount);
}

}  // namespace

bool parse_options(int argc, const char *const *argv, Options *options, std::string *error) {
  *options = Options{};
  const std::string exit_status = exit_status_help();
  CLI::App app("Runs the kelifft module's built-in functions FFT and IFFT on numbers from FILE,\n"
               "or from standard input when FILE is missing or \"-\".",
               "kelhost");
  app.footer(std::string("Run \"kelhost fft --help\" or \"kelhost ifft --help\" for a command's options.\n\n") +
             exit_status);
  // Lets the top-level options (--module, --trace, --format) also appear after the command name.
  app.fallthrough();
  // Zero commands is allowed here so that --version and --help work alone; a missing command is
  // refused after parsing.
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "kelhost's version");
  app.add_option("--module", options->module,
                 "the module to load; default: the one built beside\nkelhost, else the installed one")
      ->type_name("PATH");
  app.add_flag("--trace", options->trace, "print every host service call on standard error");
  // --format may also come before the command, as "kelhost --format hex fft".
  // Hidden from the help, so CLI11 would not name it in a sentence: it is
  // checked below with the command's own validator.
  std::string format_before;
  app.add_option("--format", format_before)->group("");

  // fft and ifft each get their own FILE, --format, --skip-header and --delimiter options, all
  // writing to the same Options fields.
  auto add_common = [&](CLI::App *command) {
    command->add_option("FILE", options->file, "the input; \"-\" or none: standard input")->type_name("");
    add_choice(command, "--format", kFormats, &options->format,
               "text (default): aligned columns under a '#' header,\n"
               "10 significant digits; csv: plain CSV, a header line,\n"
               "then the shortest decimals that read back exactly\n"
               "(fft: a last column n, the signal's length); hex:\n"
               "C99 hexadecimal floats, exact")
        ->type_name("text|csv|hex");
    command->add_flag("--skip-header", options->skip_header,
                      "the first line is a header, whatever it holds (a\n"
                      "first line of names only is one anyway)");
    add_choice(command, "--delimiter", kDelimiters, &options->delimiter,
               "text: what separates the values of a line; without\n"
               "it, ';', ',' or a tab when the first line holds one,\n"
               "else blanks")
        ->type_name(",|;|tab|space");
  };

  CLI::App *fft = app.add_subcommand("fft", "the half spectrum of a real signal");
  fft->footer(std::string(kFftText) + "\n\n" + exit_status);
  add_common(fft);
  add_choice(fft, "--input", kInputs, &options->input,
             "what FILE holds; auto (default): audio when\n"
             "libsndfile knows it, else text; f64, f32, s16: raw\n"
             "little-endian numbers")
      ->type_name("auto|text|audio|f64|f32|s16");
  fft->add_option_function<std::string>(
         "--column",
         [options](const std::string &text) {
           // Digits go to options->column, anything else to column_name. kColumn has already
           // refused "0", so a stored column is at least 1.
           if (!parse_whole(text, &options->column)) options->column_name = text;
         },
         "text: the signal is column K (1 = the first) of a\n"
         "table, or the column the header names NAME")
      ->check(kColumn)
      ->type_name("K|NAME");
  add_count(fft, "--channel", &options->channel, "audio: the signal is channel K (1 = the first)")->type_name("K");
  fft->add_option_function<std::string>(
         "--rate", [options](const std::string &text) { options->has_rate = is_rate(text, &options->rate); },
         "the sample rate (audio: the file's by default); each\n"
         "line gets freq (k * HZ / n), re, im, magnitude,\n"
         "phase (radians, atan2 of im and re)")
      ->check(kRate)
      ->type_name("HZ");
  add_choice(fft, "--window", kWindows, &options->window,
             "multiply the signal by this window first; coherent\n"
             "gain 1, 0.5, 0.54, 0.42 (rect, hann, hamming,\nblackman)")
      ->type_name("rect|hann|hamming|blackman");
  // This option is kept to learn later whether --scale was given, since an explicit "raw" and the
  // default store the same value.
  CLI::Option *scale = add_choice(fft, "--scale", kScales, &options->scale,
                                  "the magnitude column: raw |X[k]| (default);\n"
                                  "amplitude: a sine of amplitude A on a row shows A,\n"
                                  "the window's gain corrected; power: amplitude squared")
                           ->type_name("raw|amplitude|power");
  fft->add_flag("--db", options->db, "the magnitude column in decibels, 20 log10 (power:\n"
                                     "10 log10), never below -300");
  fft->add_option("--plot", options->plot, "also draw the magnitude column with gnuplot (on the\n"
                                           "PATH) into FILE, .png or .svg")
      ->check(kPicture)
      ->type_name("FILE");
  fft->add_flag("--row", options->row, "hand the module a 1 x n row instead of a column");

  CLI::App *ifft = app.add_subcommand("ifft", "the real signal of a half spectrum");
  ifft->footer(std::string(kIfftText) + "\n\n" + exit_status);
  add_common(ifft);
  add_count(ifft, "--length", &options->length,
            "the signal's length n; without it, the input's\n\"# n = N\" line or csv column n")
      ->type_name("N");

  CLI::App *info = app.add_subcommand("info", "what the module tells its host: key text, release\n"
                                              "texts, build date, notice, module name, functions");
  info->footer(exit_status);

  // The hint names the command that was being parsed, falling back to the top-level help.
  auto try_help = [&] {
    for (const CLI::App *command : {fft, ifft, info})
      if (command->parsed()) return "Try \"kelhost " + command->get_name() + " --help\".";
    return std::string("Try \"kelhost --help\".");
  };
  auto refuse = [&](const std::string &sentence) {
    *error = printable(sentence) + "\n" + try_help();
    return false;
  };
  // CLI11 checks the options' texts before it looks at --help; whatever
  // follows --help, the help is what was asked for.
  auto help_asked = [&] {
    // CLI11 may reject an option's text before it reaches --help; counting every help flag catches
    // that case.
    for (const CLI::App *command : {&app, fft, ifft, info})
      if (command->get_help_ptr()->count() > 0) return true;
    return false;
  };
  try {
    // CLI11 throws CallForHelp when help is asked and nothing failed first, and throws another
    // ParseError for a bad command line.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    options->command = Command::kHelp;
    options->help = app.help();
    // Asking for help is a success: main prints options->help.
    return true;
  } catch (const CLI::ParseError &e) {
    if (help_asked()) {
      options->command = Command::kHelp;
      options->help = app.help();
      return true;
    }
    // CLI11's own sentence, which for a validator failure already starts with the option's name.
    return refuse(e.what());
  }
  // --version takes precedence over any command given with it.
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
    return refuse("no command given: fft, ifft or info");
  }
  // Counts only the hidden top-level --format, the one given before the command name.
  const bool format_first = app.get_option("--format")->count() > 0;
  if (options->command == Command::kInfo) {
    // info reads no input, so a --format given before it is refused rather than ignored.
    if (format_first) return refuse("--format applies to fft and ifft only");
    return true;
  }
  const CLI::App &command = options->command == Command::kFft ? *fft : *ifft;
  // A --format given after the command takes precedence; format_before is used only when the
  // command's own option is absent. It is checked with the same one_of wording, because CLI11
  // never validated the hidden option.
  if (format_first && command.get_option("--format")->count() == 0) {
    if (const std::string wrong = one_of(kFormats)(format_before); !wrong.empty()) return refuse("--format: " + wrong);
    (void)choose(kFormats, format_before, &options->format);
  }
  options->scale_given = scale->count() > 0;
  // auto counts as text here, since auto input may still turn out to be text.
  const bool text_input = options->input == InputKind::kAuto || options->input == InputKind::kText;
  if ((options->column != 0 || !options->column_name.empty()) && !text_input)
    return refuse("--column applies to text input only");
  if (options->delimiter != 0 && !text_input) return refuse("--delimiter applies to text input only");
  return true;
}

}  // namespace kelhost

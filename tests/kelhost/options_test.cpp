// The command line in this process: each option's text goes through the
// option's validator and into Options, or is refused with its sentence.
// Numbers are read by kelhost's own reader, the one that reads the input:
// "010" is ten and "08" eight (no octal), a rate may be a hexadecimal float.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "kelhost/options.h"
#include "kelhost/read_numbers.h"

namespace {

using kelhost::Options;

// Feeds argument lists to kelhost::parse_options as if typed after "kelhost" and checks the
// outcome. Each accepted row carries a lambda that turns a default Options, its command taken from
// the arguments, into the expected one, and expect_same compares the two field by field. Each
// refused row holds the whole error sentence parse must give, help hint included. ParseWhole then
// checks the whole-number reader directly, including that a refused text leaves its output
// untouched.
struct Accepted {
  const char *name;
  std::vector<std::string> args;          // after "kelhost"
  std::function<void(Options &)> expect;  // from the defaults of the command
};

// gtest prints a parameter through PrintTo, so failures and listings show only the row's name.
void PrintTo(const Accepted &row, std::ostream *out) { *out << row.name; }

// Each lambda sets just the fields its options change. "010" reads as ten, while "2b", not all
// digits, becomes a column name rather than a place.
const Accepted kAccepted[] = {
    {"ColumnByPlace", {"fft", "--column", "2"}, [](Options &o) { o.column = 2; }},
    {"ColumnLeadingZeroIsDecimal", {"fft", "--column", "010"}, [](Options &o) { o.column = 10; }},
    {"ColumnByName", {"fft", "--column", "volts"}, [](Options &o) { o.column_name = "volts"; }},
    {"ColumnNameWithDigits", {"fft", "--column", "2b"}, [](Options &o) { o.column_name = "2b"; }},
    {"LengthEightIsNoBadOctal", {"ifft", "--length", "08"}, [](Options &o) { o.length = 8; }},
    {"Channel", {"fft", "--channel", "2"}, [](Options &o) { o.channel = 2; }},
    {"RateDecimal", {"fft", "--rate", "44100"},
     [](Options &o) {
       o.has_rate = true;
       o.rate = 44100;
     }},
    {"RateHexadecimalFloat", {"fft", "--rate=0x1p13"},
     [](Options &o) {
       // 0x1p13 is 1 x 2^13 = 8192.
       o.has_rate = true;
       o.rate = 8192;
     }},
    {"RateSmallestSubnormal", {"fft", "--rate", "4.9406564584124654e-324"},
     [](Options &o) {
       // This shortest decimal of the smallest subnormal double reads back to it exactly, so a
       // rate this small is still accepted as positive.
       o.has_rate = true;
       o.rate = std::numeric_limits<double>::denorm_min();
     }},
    {"FormatOfTheCommand", {"ifft", "--format", "csv"}, [](Options &o) { o.format = kelhost::Format::kCsv; }},
    {"FormatBeforeTheCommand", {"--format", "hex", "fft"}, [](Options &o) { o.format = kelhost::Format::kHex; }},
    {"TheCommandsFormatWins", {"--format", "hex", "fft", "--format", "csv"},
     [](Options &o) { o.format = kelhost::Format::kCsv; }},
    {"DelimiterTab", {"fft", "--delimiter", "tab"}, [](Options &o) { o.delimiter = '\t'; }},
    {"DelimiterWhitespaceIsBlanks", {"ifft", "--delimiter", "whitespace"},
     [](Options &o) { o.delimiter = kelhost::kBlanks; }},
    {"DelimiterSemicolon", {"fft", "--delimiter", ";"}, [](Options &o) { o.delimiter = ';'; }},
    {"InputRaw", {"fft", "--input", "s16"}, [](Options &o) { o.input = kelhost::InputKind::kS16; }},
    {"WindowHamming", {"fft", "--window", "hamming"}, [](Options &o) { o.window = kelhost::Window::kHamming; }},
    {"ScaleGivenEvenWhenRaw", {"fft", "--scale", "raw"}, [](Options &o) { o.scale_given = true; }},
    {"ScalePower", {"fft", "--scale", "power"},
     [](Options &o) {
       o.scale = kelhost::Scale::kPower;
       o.scale_given = true;
     }},
    {"PlotSvg", {"fft", "--plot", "out/s.svg"}, [](Options &o) { o.plot = "out/s.svg"; }},
    {"ColumnOnTextInput", {"fft", "--input", "text", "--column", "1"},
     [](Options &o) {
       // --column is accepted after --input text, unlike the raw and audio inputs refused below.
       o.input = kelhost::InputKind::kText;
       o.column = 1;
     }},
};

// Compares field by field so a failure names the field; a field of Options not listed here goes
// unchecked.
void expect_same(const Options &got, const Options &want) {
  EXPECT_EQ(got.command, want.command);
  EXPECT_EQ(got.file, want.file);
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.module, want.module);
  EXPECT_EQ(got.input, want.input);
  EXPECT_EQ(got.column, want.column);
  EXPECT_EQ(got.column_name, want.column_name);
  EXPECT_EQ(got.delimiter, want.delimiter);
  EXPECT_EQ(got.skip_header, want.skip_header);
  EXPECT_EQ(got.channel, want.channel);
  EXPECT_EQ(got.row, want.row);
  EXPECT_EQ(got.has_rate, want.has_rate);
  EXPECT_EQ(got.rate, want.rate);
  EXPECT_EQ(got.window, want.window);
  EXPECT_EQ(got.scale, want.scale);
  EXPECT_EQ(got.scale_given, want.scale_given);
  EXPECT_EQ(got.db, want.db);
  EXPECT_EQ(got.plot, want.plot);
  EXPECT_EQ(got.length, want.length);
}

// argv[0] is "kelhost" as a shell would pass it; the pointers borrow from the strings in args,
// which outlive the call.
bool parse(const std::vector<std::string> &args, Options *options, std::string *error) {
  std::vector<const char *> argv = {"kelhost"};
  for (const std::string &a : args) argv.push_back(a.c_str());
  return kelhost::parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

class OptionsAccepted : public ::testing::TestWithParam<Accepted> {};

// Every row must parse, and a failure shows the error sentence.
TEST_P(OptionsAccepted, KeepTheirValues) {
  const Accepted &row = GetParam();
  Options got;
  std::string error;
  ASSERT_TRUE(parse(row.args, &got, &error)) << error;
  Options want;
  // The command is ifft when it comes first or follows a leading "--format X" pair, and fft
  // otherwise, as the rows are written.
  want.command = row.args[0] == "ifft" || (row.args.size() > 2 && row.args[2] == "ifft") ? kelhost::Command::kIfft
                                                                                         : kelhost::Command::kFft;
  // The lambda edits a default Options, so every field a row does not name must keep its default
  // in got too.
  row.expect(want);
  expect_same(got, want);
}

// The last argument names each instance after its row, as in
// Rows/OptionsAccepted.KeepTheirValues/ColumnByPlace.
INSTANTIATE_TEST_SUITE_P(Rows, OptionsAccepted, ::testing::ValuesIn(kAccepted),
                         [](const auto &info) { return std::string(info.param.name); });

// A refused argument list and the exact error text parse_options must produce for it.
struct Refused {
  const char *name;
  std::vector<std::string> args;
  std::string error;  // the whole of it
};

void PrintTo(const Refused &row, std::ostream *out) { *out << row.name; }

// The hint that ends an fft refusal; refusals under other commands name their own command.
const std::string kFftHelp = "\nTry \"kelhost fft --help\".";

// Whole numbers admit decimal digits only, so "+1" and "0x2" are refused and 19 digits are too
// many. A rate refuses a trailing blank and inf. The echoed text writes control characters out,
// the escape byte as \e.
const Refused kRefused[] = {
    {"ColumnZero", {"fft", "--column", "0"}, "--column: takes a whole number from 1 on, not \"0\"" + kFftHelp},
    {"ColumnOfNineteenDigits", {"fft", "--column", "1000000000000000000"},
     "--column: takes a whole number from 1 on, not \"1000000000000000000\"" + kFftHelp},
    {"ChannelWithSign", {"fft", "--channel", "+1"}, "--channel: takes a whole number from 1 on, not \"+1\"" + kFftHelp},
    {"ChannelHex", {"fft", "--channel", "0x2"}, "--channel: takes a whole number from 1 on, not \"0x2\"" + kFftHelp},
    {"LengthExponent", {"ifft", "--length", "1e3"},
     "--length: takes a whole number from 1 on, not \"1e3\"\nTry \"kelhost ifft --help\"."},
    {"RateBeyondTheDoubles", {"fft", "--rate", "1e400"},
     "--rate: takes the sample rate in Hz, a positive number, not \"1e400\"" + kFftHelp},
    {"RateZero", {"fft", "--rate", "0"}, "--rate: takes the sample rate in Hz, a positive number, not \"0\"" + kFftHelp},
    {"RateInfinite", {"fft", "--rate", "inf"},
     "--rate: takes the sample rate in Hz, a positive number, not \"inf\"" + kFftHelp},
    {"RateWithBlank", {"fft", "--rate", "8000 "},
     "--rate: takes the sample rate in Hz, a positive number, not \"8000 \"" + kFftHelp},
    {"FormatOtherCase", {"fft", "--format", "CSV"}, "--format: takes text, csv or hex, not \"CSV\"" + kFftHelp},
    {"FormatBeforeInfo", {"--format", "hex", "info"}, "--format applies to fft and ifft only\nTry \"kelhost info --help\"."},
    {"DelimiterPipe", {"fft", "--delimiter", "|"},
     "--delimiter: takes ,, ;, tab, space or whitespace, not \"|\"" + kFftHelp},
    {"ScaleLog", {"fft", "--scale", "log"}, "--scale: takes raw, amplitude or power, not \"log\"" + kFftHelp},
    {"PlotJpeg", {"fft", "--plot", "a.jpg"},
     "--plot: takes a file name that ends in .png or .svg, not \"a.jpg\"" + kFftHelp},
    {"PlotOnlyTheEnding", {"fft", "--plot", ".svg"},
     "--plot: takes a file name that ends in .png or .svg, not \".svg\"" + kFftHelp},
    {"ColumnOfRawInput", {"fft", "--input", "f32", "--column", "1"}, "--column applies to text input only" + kFftHelp},
    {"DelimiterOfAudio", {"fft", "--input", "audio", "--delimiter", ","},
     "--delimiter applies to text input only" + kFftHelp},
    {"ControlCharactersWrittenOut", {"fft", "--window", "a\x1b[2Jb"},
     "--window: takes rect, hann, hamming or blackman, not \"a\\e[2Jb\"" + kFftHelp},
};

class OptionsRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(OptionsRefused, WithTheirSentence) {
  const Refused &row = GetParam();
  Options options;
  std::string error;
  // The sentence is compared whole, the help hint included.
  EXPECT_FALSE(parse(row.args, &options, &error));
  EXPECT_EQ(error, row.error);
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionsRefused, ::testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

// The whole-number reader that the counts above and the "# n = N" line of
// an input share.
struct Whole {
  const char *text;
  // Whether parse_whole must accept text; value counts only then.
  bool ok;
  uint64_t value;
};

TEST(ParseWhole, DecimalDigitsOnlyAndWithinSizeT) {
  // Rows past 2^32 - 1 are accepted only where size_t can hold them, so the table holds on both
  // 32- and 64-bit builds.
  constexpr uint64_t kMax = std::numeric_limits<std::size_t>::max();
  // Refusal also goes by digit count: 18 nines pass where size_t holds them, but 19 digits fail
  // even though 10^18 fits a 64-bit size_t.
  const Whole rows[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"010", true, 10},
      {"4294967295", true, 4294967295u},
      {"4294967296", 4294967296u <= kMax, 4294967296u},  // beyond a 32-bit size_t
      {"999999999999999999", 999999999999999999u <= kMax, 999999999999999999u},
      {"1000000000000000000", false, 0},  // 19 digits
      {"", false, 0},
      {"+5", false, 0},
      {"-5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
      {"5.0", false, 0},
  };
  for (const Whole &row : rows) {
    SCOPED_TRACE(row.text);
    // A preset that no row yields shows whether a refused parse wrote to value.
    std::size_t value = 12345;
    EXPECT_EQ(kelhost::parse_whole(row.text, &value), row.ok);
    EXPECT_EQ(value, row.ok ? row.value : 12345u) << "untouched when refused";
  }
}

}  // namespace

// kelhost on real signals, run as a user runs it: every kind of input hands
// the module the signal it holds (text columns, raw numbers, audio files and
// their channels), every refusal is a sentence with its exit code, windows
// and scales give the hand-worked values, pictures are drawn, the signal's
// length travels from fft to ifft, and overflow is never printed as a result.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#ifdef KELHOST_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "hostcore/input_limit.h"
#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"
#include "tests/support/random_values.h"

namespace {

using namespace kelhosttest;

// Every test here runs the same built kelhost; `input`, when given, is what it reads on standard
// input.
Outcome kelhost(const std::vector<std::string> &args, const std::optional<std::string> &input = std::nullopt) {
  return run_program(KELHOST_PATH, args, input);
}

// The values of kelhost's hex output, columns of a row one after the other.
std::vector<double> hex_values(const Outcome &run, std::size_t columns) {
  // The column count is the caller's: 2 for tests that compare each row with the module's
  // interleaved re and im, 5 where rows are indexed as column 0 the frequency or row number, 1 and
  // 2 re and im, 3 the scaled value, and 1 for an ifft signal.
  return flatten(rows_of(run.out), columns);
}

// Encodes each value as `width` little-endian bytes, the raw form read with --input f64, f32 or
// s16. Width 8 keeps the double's bits, width 4 rounds to float first, and any other width (2
// here) truncates to a signed 16-bit integer; for example -32768 becomes 0x8000, written as the
// bytes 00 80.
std::string little_endian_bytes(const std::vector<double> &x, int width) {
  std::string bytes;
  for (const double v : x) {
    uint64_t word = 0;
    if (width == 8) {
      word = std::bit_cast<uint64_t>(v);
    } else if (width == 4) {
      word = std::bit_cast<uint32_t>(static_cast<float>(v));
    } else {
      // Going through int16_t and then uint16_t leaves only the low 16 bits set, so the two bytes
      // written are the integer's two's-complement form.
      word = static_cast<uint16_t>(static_cast<int16_t>(v));
    }
    // Lowest byte first: i = 0 takes bits 0 to 7, which is the order kelhost's raw readers expect.
    for (int i = 0; i < width; ++i) bytes += static_cast<char>((word >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// An audio file written by libsndfile: frames of `channels` samples,
// channel after channel.
#ifdef KELHOST_HAVE_SNDFILE
std::string audio_file(const std::vector<double> &frames, int channels, int rate, int format) {
  // The extension follows the container in the format's type bits: FLAC gets .flac and every other
  // type .wav.
  const std::string path = make_temp_dir() + "/sound" + ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac" : ".wav");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  // After a failed open the failure is already recorded; the path still comes back, so the calling
  // test goes on and fails on kelhost's reading instead of stopping here.
  if (file == nullptr) return path;
  // 16-bit samples written as the integers 32768 x: libsndfile's own
  // scaling on writing (32767) is not the one it reads with (32768).
  std::vector<double> written = frames;
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    // With normalisation off, doubles are written as integer sample values, so a frame value of -1
    // is stored as -32768 and read back by kelhost as -32768 / 32768 = -1 exactly.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    for (double &v : written) v *= 32768;
  }
  // frames.size() counts samples, so dividing by the channel count gives frames; 10 frames of 2
  // channels are 20 samples and 10 frames.
  EXPECT_EQ(sf_writef_double(file, written.data(), static_cast<sf_count_t>(frames.size()) / channels),
            static_cast<sf_count_t>(frames.size()) / channels);
  sf_close(file);
  return path;
}
#endif

// ---------------------------------------------------------------------------
// Each kind of input, each column and channel: kelhost hands FFT exactly
// the signal it holds.

struct InputCase {
  const char *name;
  std::vector<std::string> args;  // before --format hex
  std::string input;              // standard input
  std::vector<double> signal;     // what FFT must be given
  // Shown in the trace of a failing case, to say which reading rule the case pins down.
  const char *why;
};

void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

class KelhostInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(KelhostInput, HandsTheModuleTheSignal) {
  const InputCase &c = GetParam();
  SCOPED_TRACE(c.why);
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--format", "hex"});
  const Outcome run = kelhost(args, c.input);
  expect_clean(run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The hex values are compared exactly, not within a tolerance: the spectrum must be the module's
  // own result for the case's signal, bit for bit, so any change to a value on reading shows.
  expect_exactly(hex_values(run, 2), module_result("FFT", vector_argument(c.signal, false)));
  // The "# n = N" line carries the signal's length to a later ifft; N must be the number of values
  // the case's signal holds.
  EXPECT_TRUE(matches(run.out, "\n# n = " + std::to_string(c.signal.size()) + "\n")) << run.out;
}

// Worked values for the raw cases: s16 divides by 32768, so -32768, 16384 and 1 become -1, 0.5 and
// 1/32768; f32 cannot hold 0.1, so the expected value is 0.1f widened, not 0.1.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostInput,
    ::testing::Values(
        InputCase{"OneValueALine", {"fft"}, "1\n2\n3\n4.5\n", {1, 2, 3, 4.5}, "a column stays a vector"},
        InputCase{"AllOnOneLine", {"fft"}, "1, 2, 3,4.5\n", {1, 2, 3, 4.5}, "one line stays a vector"},
        InputCase{"CsvColumnTwoUnderNames", {"fft", "--column", "2"}, "time,value\n0,1\n1,-2\n2,3\n",
                  {1, -2, 3}, "a first line of names is a header"},
        InputCase{"BlankSeparatedColumnOne", {"fft", "--column=1"}, "# t x\n5 0\n6 0\n7 0\n", {5, 6, 7},
                  "blank-separated columns, comments before"},
        InputCase{"SkipHeaderThatHoldsANumber", {"fft", "--skip-header", "--column", "2"},
                  "run 2024, volts\n0,0.5\n1,0.25\n", {0.5, 0.25}, "--skip-header skips any first line"},
        InputCase{"RaggedTableWideEnough", {"fft", "--column", "2"}, "1 2 3\n4 5\n", {2, 5},
                  "lines may differ as long as each has the column"},
        InputCase{"RawF64", {"fft", "--input", "f64"}, little_endian_bytes({1.5, -0.0, 1e300, 0x1p-1074}, 8),
                  {1.5, -0.0, 1e300, 0x1p-1074}, "doubles bit for bit"},
        InputCase{"RawF32", {"fft", "--input", "f32"}, little_endian_bytes({0.1, -2, 3}, 4),
                  {static_cast<double>(0.1f), -2, 3}, "floats widened exactly"},
        InputCase{"RawS16", {"fft", "--input", "s16"}, little_endian_bytes({-32768, 16384, 1, 0}, 2),
                  {-1.0, 0.5, 1.0 / 32768, 0}, "integers over 32768, as audio"}),
    [](const auto &info) { return std::string(info.param.name); });

#ifdef KELHOST_HAVE_SNDFILE
struct AudioCase {
  const char *name;
  int channels;
  // libsndfile's container bits ORed with its sample encoding, as passed to audio_file.
  int format;
  std::vector<std::string> args;
  std::size_t channel;  // from 0
  const char *why;
};

void PrintTo(const AudioCase &c, std::ostream *os) { *os << c.name; }

class KelhostAudio : public ::testing::TestWithParam<AudioCase> {};

// Samples that 16 bits hold exactly: multiples of 2^-15.
std::vector<double> audio_frames(std::size_t frames, int channels) {
  // Each of the frames holds `channels` samples, interleaved frame after frame.
  std::vector<double> v(frames * static_cast<std::size_t>(channels));
  // i * 977 mod 65536, less 32768, over 32768 gives multiples of 2^-15 in [-1, 1); i = 0 gives -1.
  // As 977 is odd, no two of the first 65536 samples are equal, so reading the wrong channel or
  // frame would show.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(static_cast<int>(i * 977 % 65536) - 32768) / 32768;
  return v;
}

TEST_P(KelhostAudio, ReadsOneChannelAndTheFilesRate) {
  const AudioCase &c = GetParam();
  SCOPED_TRACE(c.why);
  // 10 frames make 10 / 2 + 1 = 6 spectrum rows, the six checked below.
  const std::vector<double> frames = audio_frames(10, c.channels);
  const std::string path = audio_file(frames, c.channels, 8000, c.format);
  std::vector<std::string> args = {"fft", path, "--format", "hex"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Outcome run = kelhost(args);
  expect_clean(run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<double> signal;
  // Frame f's sample for the chosen channel sits at f * channels + channel; with 2 channels and
  // channel 1, frame 3 reads index 7.
  for (std::size_t f = 0; f < 10; ++f) signal.push_back(frames[f * c.channels + c.channel]);
  const std::vector<double> spectrum = module_result("FFT", vector_argument(signal, false));
  const std::vector<double> got = hex_values(run, 5);
  ASSERT_EQ(got.size(), 6u * 5);
  for (std::size_t k = 0; k < 6; ++k) {
    // Row k lies at k * 8000 / 10 = 800 k Hz, so only the file's own rate gives these frequencies.
    EXPECT_EQ(got[5 * k], 800.0 * static_cast<double>(k)) << "the file's 8000 Hz is the rate";
    // The module's spectrum interleaves re and im, so row k reads 2k and 2k + 1.
    EXPECT_EQ(got[5 * k + 1], spectrum[2 * k]);
    EXPECT_EQ(got[5 * k + 2], spectrum[2 * k + 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KelhostAudio,
    ::testing::Values(
        AudioCase{"MonoWav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, 0, "one channel needs no --channel"},
        AudioCase{"StereoWavSecondChannel", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--channel", "2"}, 1,
                  "channel 2 of 2"},
        AudioCase{"StereoWavFirstChannel", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--channel", "1"}, 0,
                  "channel 1 of 2"},
        AudioCase{"FloatWav", 1, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, {}, 0, "doubles as stored"},
        AudioCase{"Flac", 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {"--input", "audio"}, 0, "FLAC, named"}),
    [](const auto &info) { return std::string(info.param.name); });

// Exit 1 is the code for refused input. A stereo file is refused without --channel, and channels
// count from 1, so 3 of 2 is also refused.
TEST(KelhostAudioRefusals, SayWhichChannelsThereAre) {
  const std::string stereo = audio_file(audio_frames(8, 2), 2, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  Outcome run = kelhost({"fft", stereo});
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: " + stereo + " is audio of 2 channels; choose one with --channel K (1 = the first)\n");
  run = kelhost({"fft", "--channel", "3", stereo});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "kelhost: " + stereo + " is audio of 2 channels, there is no channel 3\n");
}
#endif

// ---------------------------------------------------------------------------
// Refusals of input: a sentence, nothing on standard output, exit 1.

struct RefusalCase {
  const char *name;
  std::vector<std::string> args;
  std::string input;
  std::string stderr_pattern;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class KelhostRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(KelhostRefuses, WithASentenceAndExitOne) {
  const RefusalCase &c = GetParam();
  const Outcome run = kelhost(c.args, c.input);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.out, "");
  // Patterns that begin with ^ and end with $ pin all of stderr; the others pin only how it
  // begins.
  EXPECT_TRUE(matches(run.err, c.stderr_pattern)) << "stderr: " << run.err << "\npattern: " << c.stderr_pattern;
}

// RawNotWholeValues gives 12 bytes, one and a half doubles. TextAsAudio accepts either sentence,
// since a build may lack libsndfile.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostRefuses,
    ::testing::Values(
        RefusalCase{"TableOfTwoColumns", {"fft"}, "0 1\n1 2\n2 3\n",
                    "^kelhost: <stdin>:1: this line holds 2 values: the input is a table of several columns, "
                    "not one signal; choose a column with --column K \\(1 = the first\\) or --column NAME\n$"},
        RefusalCase{"TableAfterHeaderOfNames", {"fft"}, "time,value\n0,1\n1,2\n",
                    "^kelhost: <stdin>:2: this line holds 2 values: .*--column K"},
        RefusalCase{"OneLineThenAnother", {"fft"}, "1\n2\n3 4\n", "^kelhost: <stdin>:3: this line holds 2 values"},
        RefusalCase{"ColumnMissingOnALine", {"fft", "--column", "3"}, "1 2 3\n4 5\n",
                    "^kelhost: <stdin>:2: this line has no column 3\n$"},
        RefusalCase{"ColumnZero", {"fft", "--column", "0"}, "1\n",
                    "^kelhost: --column: takes a whole number from 1 on, not \"0\"\nTry \"kelhost fft --help\".\n$"},
        RefusalCase{"OneValue", {"fft"}, "7\n", "^kelhost: <stdin>: FFT needs at least 2 values; the input holds 1\n$"},
        RefusalCase{"RawNotWholeValues", {"fft", "--input", "f64"}, std::string(12, '\0'),
                    "^kelhost: <stdin> holds 12 bytes, not a whole number of 8-byte values\n$"},
        RefusalCase{"ColumnOfRawInput", {"fft", "--input", "s16", "--column", "2"}, "",
                    "^kelhost: --column applies to text input only"},
        RefusalCase{"ChannelOfText", {"fft", "--channel", "1"}, "1\n2\n",
                    "^kelhost: --channel applies to audio input only; <stdin> is not audio\n$"},
        RefusalCase{"TextAsAudio", {"fft", "--input", "audio"}, "1\n2\n",
                    "^kelhost: (<stdin> is no audio file that libsndfile reads|this kelhost was built without "
                    "libsndfile and reads no audio)\n$"},
        RefusalCase{"PlotOfAnotherKind", {"fft", "--plot", "out.jpg"}, "1\n2\n",
                    "^kelhost: --plot: takes a file name that ends in .png or .svg, not \"out.jpg\""},
        RefusalCase{"BadWindow", {"fft", "--window", "kaiser"}, "1\n2\n",
                    "^kelhost: --window: takes rect, hann, hamming or blackman, not \"kaiser\""},
        RefusalCase{"BadScale", {"fft", "--scale", "log"}, "1\n2\n",
                    "^kelhost: --scale: takes raw, amplitude or power, not \"log\""},
        RefusalCase{"LengthNotANumber", {"ifft", "--length", "five"}, "1 0\n",
                    "^kelhost: --length: takes a whole number from 1 on, not \"five\""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Windows and scales against hand-worked values: x[j] = 0.5 + 3 sin(2 pi 8 j
// / 64). Row 0 holds the offset, row 8 the sine; with any window, the
// amplitude scale shows 0.5 and 3 there, power 0.25 and 9, and dB 20 log10.

struct ScaleCase {
  const char *window;
  double gain;  // coherent gain: the window's mean
};

void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.window; }

class KelhostWindow : public ::testing::TestWithParam<ScaleCase> {};

// Worked numbers: 64 samples with the sine on bin 8. The raw offset bin is the windowed sum 0.5 x
// 64 x gain and the sine bin 3 x 32 x gain, which makes rect 32 and 96 and hann 16 and 48.
TEST_P(KelhostWindow, SineOnABinAndAnOffsetShowTheirAmplitudes) {
  const ScaleCase &c = GetParam();
  std::vector<double> x(64);
  for (std::size_t j = 0; j < x.size(); ++j)
    x[j] = 0.5 + 3.0 * std::sin(2.0 * std::numbers::pi * 8.0 * static_cast<double>(j) / 64.0);
  const std::string input = hex_text(x);

  struct Scale {
    std::vector<std::string> args;
    double offset, sine;  // the column's value at rows 0 and 8
  };
  // Amplitude undoes both the length and the window's mean, so every window must give 0.5 and 3.
  // Power squares these to 0.25 and 9. In dB, 10 log10 of a power equals 20 log10 of its
  // amplitude, so both dB rows expect the same values.
  const Scale scales[] = {
      {{"--scale", "raw"}, 0.5 * 64 * c.gain, 3.0 * 32 * c.gain},
      {{"--scale", "amplitude"}, 0.5, 3.0},
      {{"--scale", "power"}, 0.25, 9.0},
      {{"--scale", "amplitude", "--db"}, 20 * std::log10(0.5), 20 * std::log10(3.0)},
      {{"--scale", "power", "--db"}, 20 * std::log10(0.5), 20 * std::log10(3.0)},
  };
  for (const Scale &s : scales) {
    std::vector<std::string> args = {"fft", "--format", "hex", "--window", c.window};
    args.insert(args.end(), s.args.begin(), s.args.end());
    SCOPED_TRACE(args.back());
    const Outcome run = kelhost(args, input);
    expect_clean(run);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<double> rows = hex_values(run, 5);
    // A 64-value signal gives 64 / 2 + 1 = 33 rows of five columns.
    ASSERT_EQ(rows.size(), 33u * 5);
    EXPECT_EQ(rows[5 * 8], 8.0) << "without --rate the first column is the row number";
    // Relative 1e-12 plus absolute 1e-12: the dB values are negative at row 0 (about -6.02), hence
    // fabs.
    EXPECT_NEAR(rows[5 * 0 + 3], s.offset, 1e-12 * std::fabs(s.offset) + 1e-12);
    EXPECT_NEAR(rows[5 * 8 + 3], s.sine, 1e-12 * std::fabs(s.sine) + 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, KelhostWindow,
                         ::testing::Values(ScaleCase{"rect", 1.0}, ScaleCase{"hann", 0.5},
                                           ScaleCase{"hamming", 0.54}, ScaleCase{"blackman", 0.42}),
                         [](const auto &info) { return std::string(info.param.window); });

// The window is applied to the signal, and the re and im columns are then
// the module's spectrum of the windowed signal.
TEST(KelhostWindowSignal, ReImAreTheSpectrumOfTheWindowedSignal) {
  const std::vector<double> x = support::random_values(12, 3);
  const Outcome run = kelhost({"fft", "--format", "hex", "--window", "hann"}, hex_text(x));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<double> windowed = x;
  for (std::size_t j = 0; j < x.size(); ++j)
    windowed[j] = x[j] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(j) / 12.0));
  expect_exactly(hex_values(run, 2), module_result("FFT", vector_argument(windowed, false)));
}

// ---------------------------------------------------------------------------
// Pictures.

TEST(KelhostPlot, DrawsANonEmptyPngAndSvg) {
  const std::string dir = make_temp_dir();
  for (const std::string kind : {"png", "svg"}) {
    SCOPED_TRACE(kind);
    const std::string picture = dir + "/spectrum." + kind;
    const Outcome run = kelhost({"fft", "--rate", "1000", "--db", "--plot", picture, KELHOST_EXAMPLES "/two_tones.txt"});
    expect_clean(run);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // With --plot the picture is drawn in addition to the numbers on standard output, not in their
    // place.
    EXPECT_EQ(rows_of(run.out).size(), 501u) << "the numbers print as well";
    const std::string bytes = read_file(picture);
    ASSERT_GT(bytes.size(), 1000u);
    if (kind == "png") {
      // The fixed eight-byte signature that every PNG file begins with.
      EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
      // With --db the vertical axis is labelled in dB, and with --rate the horizontal axis in Hz.
      EXPECT_NE(bytes.find("frequency (Hz)"), std::string::npos);
      EXPECT_NE(bytes.find("magnitude (dB)"), std::string::npos);
    }
  }
}

TEST(KelhostPlot, SaysSoWhenGnuplotIsMissing) {
  const std::string dir = make_temp_dir();
  // kelhost's PATH is a folder without gnuplot.
  const Outcome run = run_program(KELHOST_PATH, {"fft", "--plot", dir + "/x.png"}, "1\n2\n3\n", "", {"PATH=" + dir});
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: cannot draw " + dir +
                         "/x.png: gnuplot is not on the PATH (on Debian: apt-get install gnuplot-nox); without "
                         "--plot the spectrum prints as numbers\n");
}

// ---------------------------------------------------------------------------
// The signal's length, from fft to ifft.

TEST(KelhostLength, OddLengthWithAZeroLastImaginaryPartFailsInsteadOfLosingASample) {
  // 1 0 0 0 0: every row is (1, 0); IFFT of 3 rows ending in a zero
  // imaginary part makes 4 values, not 5.
  for (const std::string format : {"text", "csv", "hex"}) {
    SCOPED_TRACE(format);
    // 1 0 0 0 0 is an impulse: its spectrum is 5 / 2 + 1 = 3 rows, each (1, 0).
    const Outcome spectrum = kelhost({"fft", "--format", format}, "1 0 0 0 0\n");
    ASSERT_EQ(spectrum.exit_code, 0);
    // csv has no comment lines: its length is the last column, n.
    EXPECT_TRUE(matches(spectrum.out, format == "csv" ? "^re,im,n\n1,0,5\n" : "(^|\n)# n = 5\n")) << spectrum.out;
    // ifft of 3 rows whose last imaginary part is 0 makes 2 x (3 - 1) = 4 values. Only the
    // recorded n = 5 shows the mismatch, which ends with exit 4, not with a signal one value
    // short.
    const Outcome back = kelhost({"ifft"}, spectrum.out);
    expect_clean(back);
    EXPECT_EQ(back.exit_code, 4);
    EXPECT_EQ(back.out, "");
    EXPECT_TRUE(matches(back.err, "^kelhost: the spectrum is of a signal of 5 values, but IFFT returned 4: .*"
                                  "an odd length whose last imaginary part is exactly 0 cannot be told from the "
                                  "even length one shorter.*\n$"))
        << back.err;
  }
  // --length says it too, and over the input's line.
  EXPECT_EQ(kelhost({"ifft", "--length", "5"}, "1 0\n1 0\n1 0\n").exit_code, 4);
  // --length 4 wins over the input's "# n = 5" line, so 4 values come back with exit 0.
  const Outcome four = kelhost({"ifft", "--length", "4", "--format", "hex"}, "# n = 5\n1 0\n1 0\n1 0\n");
  EXPECT_EQ(four.exit_code, 0) << four.err;
  EXPECT_EQ(rows_of(four.out).size(), 4u);
  // Without either, the module's rule as it is.
  EXPECT_EQ(rows_of(kelhost({"ifft"}, "1 0\n1 0\n1 0\n").out).size(), 4u);
}

// fft's output with --rate (and scales) reads back into ifft in every
// format, through its header line of column names.
TEST(KelhostLength, RateOutputReadsBackInEveryFormat) {
  const std::vector<double> x = support::random_values(9, 4);
  const std::string input = hex_text(x);
  // The expected signal is the module's round trip, FFT then IFFT, worked in this process with no
  // kelhost in between.
  const std::vector<double> want =
      module_result("IFFT", spectrum_argument(module_result("FFT", vector_argument(x, false))));
  for (const std::string format : {"csv", "hex"}) {
    SCOPED_TRACE(format);
    // The frequency and scaled columns are ignored on the way back; ifft finds re and im by the
    // header's column names.
    const Outcome spectrum = kelhost({"fft", "--rate", "100", "--scale", "power", "--db", "--format", format}, input);
    ASSERT_EQ(spectrum.exit_code, 0) << spectrum.err;
    const Outcome back = kelhost({"ifft", "--format", "hex"}, spectrum.out);
    expect_clean(back);
    ASSERT_EQ(back.exit_code, 0) << back.err;
    expect_exactly(hex_values(back, 1), want);
  }
  const Outcome text = kelhost({"fft", "--rate", "100"}, input);
  const Outcome back = kelhost({"ifft", "--format", "hex"}, text.out);
  ASSERT_EQ(back.exit_code, 0) << back.err;
  // The text format is held only to ten digits; csv and hex above must match exactly.
  expect_to_ten_digits(hex_values(back, 1), want);
}

// A comment of names that does not fit the lines' shape names nothing: the
// lines are read as re im.
TEST(KelhostLength, NamesThatDoNotFitTheLinesAreIgnored) {
  // Three names over two-value lines fit nothing, so the lines are read as the spectrum (1, 0),
  // (2, 0).
  const Outcome run = kelhost({"ifft", "--format", "hex"}, "# re im extra\n1 0\n2 0\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  expect_exactly(hex_values(run, 1), module_result("IFFT", spectrum_argument({1, 0, 2, 0})));
}

// ---------------------------------------------------------------------------
// Overflow: frequencies, and results of finite input that are not finite.

TEST(KelhostOverflow, FrequencyOfTheLastRowStaysFinite) {
  // Six values give 4 rows. Computing k x rate first would overflow from k = 2 on (2e308 is above
  // the double maximum of about 1.8e308); rate x (k / n) keeps row 3 at 1e308 x 0.5.
  const Outcome run = kelhost({"fft", "--rate", "1e308", "--format", "hex"}, "1\n2\n3\n4\n5\n6\n");
  expect_clean(run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<double> rows = hex_values(run, 5);
  ASSERT_EQ(rows.size(), 4u * 5);
  EXPECT_EQ(rows[5 * 3], 1e308 * (3.0 / 6.0));
  EXPECT_EQ(rows[5 * 1], 1e308 * (1.0 / 6.0));
  // Below overflow the frequency is k * rate / n as before.
  EXPECT_EQ(hex_values(kelhost({"fft", "--rate", "1000", "--format", "hex"}, "1\n2\n3\n"), 5)[5], 1000.0 / 3.0);
}

// For a length of each method: a constant input at half the stated limit
// comes through; at four times it, kelhost says so and exits 4.
TEST(KelhostOverflow, FiniteInputThatOverflowsIsRefusedWithTheLimit) {
  for (const std::size_t n : {6u, 15u, 16u, 101u}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    // The same limit kelhost quotes in its refusal; half of it is well inside, four times it well
    // past.
    const double limit = hostcore::input_limit(n);
    const Outcome fine = kelhost({"fft", "--format", "hex"}, hex_text(std::vector<double>(n, limit / 2)));
    EXPECT_EQ(fine.exit_code, 0) << fine.err;
    // No --format here: the refusal comes before any output, whatever the format.
    const Outcome over = kelhost({"fft"}, hex_text(std::vector<double>(n, 4 * limit)));
    expect_clean(over);
    EXPECT_EQ(over.exit_code, 4);
    EXPECT_EQ(over.out, "");
    EXPECT_TRUE(matches(over.err, "^kelhost: FFT of length " + std::to_string(n) +
                                      " overflowed: finite input of magnitude up to [0-9.e+]+ gave inf or nan; at "
                                      "this length the module takes input up to about [0-9.e+]+ \\(README, "
                                      "\"Largest input\"\\): scale the input down\n$"))
        << over.err;
  }
  // IFFT too, and non-finite input is passed on as it is.
  EXPECT_EQ(kelhost({"ifft"}, "1e308 0\n1e308 1e308\n1e308 1e308\n").exit_code, 4);
  // nan is not finite input, so nothing is refused and the run ends with exit 0.
  const Outcome nan_in = kelhost({"fft", "--format", "hex"}, "1\nnan\n3\n");
  EXPECT_EQ(nan_in.exit_code, 0) << nan_in.err;
}

}  // namespace

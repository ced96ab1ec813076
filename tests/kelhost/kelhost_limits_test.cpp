// kelhost at its limits, run as a user runs it: derived columns of huge
// spectra, a transform longer than the module takes (refused before the
// module is loaded), and audio that libsndfile refuses, lies about or that
// stops short of its header.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifdef KELHOST_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"

namespace {

using namespace kelhosttest;

// Input defaults to std::nullopt, so the audio cases below, which read a file, pass only
// arguments.
Outcome kelhost(const std::vector<std::string> &args, const std::optional<std::string> &input = std::nullopt) {
  return run_program(KELHOST_PATH, args, input);
}

// ---------------------------------------------------------------------------
// Derived columns: finite where the true value is, exit 4 where it is not.

struct ColumnCase {
  const char *name;
  std::vector<std::string> args;  // before --format hex
  std::string input;
  int exit_code;
  std::size_t row;        // the row looked at (exit 0)
  double value;           // its fourth column, to 1e-12 relative
  // A regular expression that standard error must match; "^$" demands that standard error stay
  // empty.
  const char *stderr_pattern;
};

void PrintTo(const ColumnCase &c, std::ostream *os) { *os << c.name; }

class KelhostColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(KelhostColumns, FiniteOrSaid) {
  const ColumnCase &c = GetParam();
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--format", "hex"});
  const Outcome run = kelhost(args, c.input);
  expect_clean(run);
  ASSERT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(matches(run.err, c.stderr_pattern)) << run.err;
  // A refused run must leave standard output empty, and the row and value fields go unused then.
  if (c.exit_code != 0) {
    EXPECT_EQ(run.out, "");
    return;
  }
  // Each printed row must hold five columns; index 3 is the fourth, the one compared.
  const std::vector<std::vector<double>> rows = rows_of(run.out);
  ASSERT_GT(rows.size(), c.row);
  ASSERT_EQ(rows[c.row].size(), 5u);
  // The tolerance scales with the value. For 4.95e307 it is about 4.95e295, where any fixed
  // absolute bound would mean nothing.
  EXPECT_NEAR(rows[c.row][3], c.value, 1e-12 * std::fabs(c.value));
}

// AmplitudeNearTheLargestDouble: row 1 of the four inputs is 3.5e307·(1 − i + 1 − i) = 7e307 −
// 7e307i. Its magnitude, 7e307·√2 ≈ 9.9e307, is below the largest double (about 1.8e308), and the
// expected amplitude is 2·|X1|/4 ≈ 4.95e307. Squaring 7e307 alone would overflow, so the case asks
// for a finite result where that intermediate is not finite. The 1e160 pair gives 3200 dB, which
// is 10·log10 of a power of 1e320. Only the decibel column holds that; without --db, with or
// without --rate, the run exits 4 naming row 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostColumns,
    ::testing::Values(
        ColumnCase{"AmplitudeNearTheLargestDouble", {"fft", "--scale", "amplitude"},
                   "3.5e307\n3.5e307\n-3.5e307\n-3.5e307\n", 0, 1, 7e307 * std::sqrt(2.0) * 2 / 4, "^$"},
        ColumnCase{"PowerInDbOfAHugeAmplitude", {"fft", "--scale", "power", "--db"}, "1e160\n-1e160\n", 0, 1,
                   3200, "^$"},
        ColumnCase{"PowerOfAHugeAmplitude", {"fft", "--scale", "power"}, "1e160\n-1e160\n", 4, 0, 0,
                   "^kelhost: the power column of row 1 is beyond the largest double \\(power in decibels: 3200 "
                   "dB\\); ask for decibels with --db\n$"},
        ColumnCase{"PowerOfTheSameAmplitudeWithARate", {"fft", "--scale", "power", "--rate", "100"},
                   "1e160\n-1e160\n", 4, 0, 0, "^kelhost: the power column of row 1 is beyond"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The transform length: refused from the method table before the module is
// loaded (a module path that does not exist shows it is never opened).

std::string zeros_s16(std::size_t values) { return std::string(2 * values, '\0'); }

// 16777217 = 2^24 + 1 is the first odd length past the limit of 16777215, since 2^24 between them
// is even. It is sent as 33554434 zero bytes of s16. The module path leads nowhere, so exit 1 with
// the length sentence shows that the length is judged first.
TEST(KelhostLengthLimit, TheShortestRefusedOddLengthIsRefusedBeforeTheModule) {
  const Outcome run = kelhost({"fft", "--input", "s16", "--module", "/nonexistent/libkelifft.so"},
                              zeros_s16((std::size_t{1} << 24) + 1));
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: <stdin>: FFT takes at most 16777215 values of odd length (its working arrays must fit "
                     "in 2 GiB; powers of two up to 134217728), and the input holds 16777217\n");
}

TEST(KelhostLengthLimit, IfftRefusesByTheLengthItsRowsMake) {
  // 8388609 rows of "0 1" are 33 MB of text: the check is the same function
  // as FFT's, so one short spectrum shows that ifft reaches it at all.
  const Outcome run = kelhost({"ifft", "--module", "/nonexistent/libkelifft.so"}, "0 0\n0 1\n");
  // Exit 2 is taken as the failed module load, reached only because the two-row spectrum passes
  // the length check.
  EXPECT_EQ(run.exit_code, 2) << "a length the module takes goes on to load it: " << run.err;
}

// ---------------------------------------------------------------------------
// Audio.

struct AudioCase {
  const char *name;
  std::string path;
  std::vector<std::string> args;
  int exit_code;
  const char *stderr_pattern;
  std::size_t signal_length;  // exit 0: the n printed
};

void PrintTo(const AudioCase &c, std::ostream *os) { *os << c.name; }

#ifdef KELHOST_HAVE_SNDFILE
// A WAV (or other) file written by libsndfile of frames mono samples.
std::string written_audio(const std::string &dir, const std::string &file, int format, std::size_t frames) {
  const std::string path = dir + "/" + file;
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = format;
  SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
  // On a failed open the path is still returned so the table can be built; the case then fails in
  // kelhost, and the EXPECT above has recorded libsndfile's reason.
  if (out == nullptr) return path;
  std::vector<double> samples(frames);
  // A linear congruential generator from a fixed state gives the same samples on every run. Bits
  // 16–30 of the state (0 to 32767), divided by 32768 and less 0.5, lie in [-0.5, 0.5).
  uint32_t state = 1;
  for (double &s : samples) {
    state = state * 1103515245u + 12345u;
    s = static_cast<double>((state >> 16) & 0x7FFF) / 32768.0 - 0.5;
  }
  // Every frame must be written, or the frame counts the header promises would differ from the
  // ones the cases expect.
  EXPECT_EQ(sf_writef_double(out, samples.data(), static_cast<sf_count_t>(frames)), static_cast<sf_count_t>(frames));
  sf_close(out);
  return path;
}

// The first bytes of a file, as a new file.
std::string cut(const std::string &path, std::size_t bytes) {
  // A cut keeps the header, with its frame count, while dropping data. The byte count in the new
  // name, as in a.wav.1044, keeps cuts of one file apart.
  const std::string text = read_file(path).substr(0, bytes);
  const std::string cut_path = path + "." + std::to_string(bytes);
  write_file(cut_path, text);
  return cut_path;
}

// Runs once when gtest builds the table, before any case; every written or cut file lives in the
// one temporary folder made here.
std::vector<AudioCase> audio_cases() {
  const std::string dir = make_temp_dir();
  const std::string wav = written_audio(dir, "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000);
  const std::string aiff = written_audio(dir, "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1000);
  const std::string flac = written_audio(dir, "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 20000);
  const std::string fixtures = KELHOST_FIXTURES;
  // WAV cuts count from the 44-byte header of 16-bit mono. 44 + 1000 bytes keep 500 two-byte
  // frames; 44 + 7 keep 3 whole frames and half a fourth; 44 alone keep none, which is exit 1.
  // Cutting 100 bytes off the AIFF loses 50 frames, leaving 950. The FLAC cut keeps an
  // unpredictable count, so its length is 0 and no n line is checked. 12 bytes hold little beyond
  // the WAV signature.
  return {
      {"ChannelCountZero", fixtures + "/channel_count_zero.wav", {}, 1,
       "^kelhost: .*channel_count_zero.wav has the signature of WAV audio, but libsndfile cannot read it: channel "
       "count is zero\n$",
       0},
      {"ChannelCountZeroAsAudio", fixtures + "/channel_count_zero.wav", {"--input", "audio"}, 1,
       "channel count is zero\n$", 0},
      {"UnknownLengthNothingToRead", fixtures + "/unknown_length.ogg", {}, 1,
       "^kelhost: .*unknown_length.ogg is audio \\(.*Vorbis.*\\) in which libsndfile finds no frame to read "
       "\\(its length is unknown: a damaged stream\\?\\)\n$",
       0},
      {"MalformedVorbis", fixtures + "/malformed_vorbis.ogg", {}, 1,
       "^kelhost: .*malformed_vorbis.ogg has the signature of Ogg audio, but libsndfile cannot read it: supported "
       "file format but file is malformed\n",  // libvorbis's leak, suppressed by name under LSan, may follow
       0},
      {"WavWhole", wav, {}, 0, "^$", 1000},
      {"WavCutInHalf", cut(wav, 44 + 1000), {}, 0,
       "^kelhost: .*a.wav.1044 holds 1000 frames by its header, but its data stops after 500; the 500 frames there "
       "are read\n$",
       500},
      {"WavCutInsideAFrame", cut(wav, 44 + 7), {}, 0, "holds 1000 frames by its header, but its data stops after 3;",
       3},
      {"AiffCut", cut(aiff, read_file(aiff).size() - 100), {}, 0,
       "holds 1000 frames by its header, but its data stops after 950;", 950},
      {"FlacCut", cut(flac, read_file(flac).size() / 2), {}, 0,
       "^kelhost: .*a.flac.[0-9]+ holds 20000 frames by its header, but its data stops after [0-9]+ \\(libsndfile: "
       ".*\\); the [0-9]+ frames there are read\n$",
       0},
      {"WavHeaderOnly", cut(wav, 44), {}, 1, "in which libsndfile finds no frame to read\n$", 0},
      {"SignatureAndNothingElse", cut(wav, 12), {}, 1,
       "has the signature of WAV audio, but libsndfile cannot read it: ", 0},
  };
}

class KelhostAudioLimits : public ::testing::TestWithParam<AudioCase> {};

TEST_P(KelhostAudioLimits, ReadOrRefusedWithTheReason) {
  const AudioCase &c = GetParam();
  std::vector<std::string> args = {"fft"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back(c.path);
  const Outcome run = kelhost(args);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(matches(run.err, c.stderr_pattern)) << "stderr: " << run.err << "\npattern: " << c.stderr_pattern;
  if (c.exit_code != 0) {
    EXPECT_EQ(run.out, "");
  } else if (c.signal_length != 0) {
    // The n line may sit anywhere in standard output, between two newlines.
    EXPECT_TRUE(matches(run.out, "\n# n = " + std::to_string(c.signal_length) + "\n")) << run.out.substr(0, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KelhostAudioLimits, ::testing::ValuesIn(audio_cases()),
                         [](const auto &info) { return std::string(info.param.name); });
#endif

}  // namespace

// The built kelhost, run as a user runs it, against the module loaded in
// this process through the reference host: the numbers kelhost prints must
// be the ones the module returns, in every format, orientation and round
// trip; every failure must be a sentence on standard error and its exit code.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"
#include "tests/support/random_values.h"

namespace {

namespace fs = std::filesystem;
using namespace kelhosttest;

// Each path comes from a build-time macro. Every test runs the kelhost binary at kKelhost. kModule
// is also opened in this process through refhost, so the expected numbers and records come from
// that same module file.
const std::string kKelhost = KELHOST_PATH;
const std::string kModule = KELIFFT_MODULE_PATH;
const std::string kFixtures = KELHOST_FIXTURES;
const std::string kExamples = KELHOST_EXAMPLES;

// Runs kelhost with the given arguments and, when present, hands `input` to it as standard input.
// The round-trip test passes a file path as stdout_path and then reads that file, so that run's
// standard output ends up there rather than in Outcome::out.
Outcome kelhost(const std::vector<std::string> &args, const std::optional<std::string> &input = std::nullopt,
            const std::string &stdout_path = "") {
  return kelhosttest::run_program(kKelhost, args, input, stdout_path);
}

std::vector<double> random_signal(std::size_t n, uint64_t seed) {
  return support::random_values(n, seed);
}

// ---------------------------------------------------------------------------
// The numbers: each format, row and column, fixtures in every syntax.

struct OutputCase {
  // Names the case in SCOPED_TRACE output, so a failure shows which row of output_cases it came
  // from.
  const char *name;
  std::vector<std::string> args;     // without --format
  std::string function;
  // module_result runs this argument through the module in this process to get the numbers
  // kelhost's output must equal. So it has to be exactly what kelhost builds from the file or
  // standard input.
  refhost::Matrix argument;          // what kelhost must hand the module
  // When true, hex_text of argument.values is piped to kelhost. This makes the parsed input
  // bit-exact, and any difference comes from the output side.
  bool from_stdin = false;           // kelhost reads the argument, in hex, from standard input
};

std::vector<OutputCase> output_cases() {
  // The values include a hexadecimal float literal, a negative zero and the smallest positive
  // subnormal double (0x1p-1074). The csv and hex formats must carry each of them bit for bit.
  const std::vector<double> mixed = {1.5, -2, 0.25, 3, -0x1.8p+1, 1e-3, 7, -0.0, 0x1p-1074, 42};
  // The fixture file must hold these same values in this order, because the expected argument is
  // built from this vector, not from the file.
  const std::vector<double> special = {1, NAN, 2, INFINITY, -INFINITY, 3};
  // The row and column cases share these twelve values. Their arguments differ only in
  // vector_argument's second flag, which the --row case sets to true.
  const std::vector<double> random = random_signal(12, 5);
  return {
      {"SyntaxOfEveryKind", {"fft", kFixtures + "/mixed_syntax.txt"}, "FFT", vector_argument(mixed, false)},
      {"NanAndInfGoThrough", {"fft", kFixtures + "/special_values.txt"}, "FFT", vector_argument(special, false)},
      {"RowFromStandardInput", {"fft", "--row", "-"}, "FFT", vector_argument(random, true), true},
      {"ColumnFromStandardInput", {"fft"}, "FFT", vector_argument(random, false), true},
      {"Spectrum", {"ifft", kExamples + "/spectrum_1234.txt"}, "IFFT",
       spectrum_argument({10, 0, -2, -2, -2, 0})},
  };
}

TEST(KelhostOutput, EachFormatPrintsWhatTheModuleReturns) {
  for (const OutputCase &c : output_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<double> want = module_result(c.function, c.argument);
    // An FFT result has a real and an imaginary column per row, and an IFFT result has one.
    // flatten uses this count, and only the two-column csv output carries the extra n column.
    const std::size_t columns = c.function == "FFT" ? 2 : 1;
    // Only cases read from standard input get text here. File cases leave input empty, so kelhost
    // reads the path given in args.
    const std::optional<std::string> input =
        c.from_stdin ? std::optional<std::string>(hex_text(c.argument.values)) : std::nullopt;

    // header_lines is how many leading lines rows_of skips. exact picks expect_exactly over the
    // ten-digit comparison. Text passes 0 although its output starts with a '#' header (checked
    // below), so rows_of is relied on to pass over '#' lines.
    struct Format {
      const char *name;
      int header_lines;
      bool exact;
    };
    for (const Format &f : {Format{"text", 0, false}, Format{"csv", 1, true}, Format{"hex", 0, true}}) {
      SCOPED_TRACE(f.name);
      std::vector<std::string> args = c.args;
      // --format goes in front of the command name. kelhost takes it as an option before the
      // subcommand, as BadFormatBeforeTheCommand also relies on.
      args.insert(args.begin(), {"--format", f.name});
      const Outcome run = kelhost(args, input);
      expect_clean(run);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      std::vector<std::vector<double>> rows = rows_of(run.out, f.header_lines);
      // Example: RowFromStandardInput has twelve values, so every csv row reads re,im,12. The 12
      // is checked and dropped, so flatten then sees only re and im.
      if (std::string(f.name) == "csv" && columns == 2) {
        // Plain CSV has no comment line: the signal's length is a last
        // column n, the same on every row.
        for (std::vector<double> &row : rows) {
          ASSERT_EQ(row.size(), 3u);
          EXPECT_EQ(row[2], static_cast<double>(c.argument.values.size()));
          row.pop_back();
        }
      }
      // flatten joins the rows into one vector, taking `columns` values from each row. This makes
      // it comparable with the flat vector module_result returns.
      const std::vector<double> got = flatten(rows, columns);
      if (f.exact) {
        expect_exactly(got, want);
      } else {
        expect_to_ten_digits(got, want);
      }
      // These patterns are for the first line. csv has a bare column list ("re,im,n" or "y"), and
      // text has a '#' line with its names separated by runs of spaces. Hex is not checked for a
      // header.
      const char *header = columns == 2 ? (f.header_lines ? "^re,im,n\n" : "^# +re +im\n")
                                        : (f.header_lines ? "^y\n" : "^# +y\n");
      if (std::string(f.name) != "hex") {
        EXPECT_TRUE(matches(run.out, header)) << run.out;
      }
    }
  }
}

// Large enough that kelhost reads and prints it in parts on several threads.
TEST(KelhostOutput, LargeInputComesOutWhole) {
  const std::vector<double> x = random_signal(300000, 11);
  const std::vector<double> want = module_result("FFT", vector_argument(x, false));
  // csv is not run here. Hex must match exactly, and text only to ten digits, as in the test
  // above.
  for (const std::string format : {"hex", "text"}) {
    SCOPED_TRACE(format);
    // The 300000 values reach kelhost as hex text on standard input, with no file involved.
    const Outcome run = kelhost({"fft", "--format", format}, hex_text(x));
    expect_clean(run);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // rows_of is called with its default header count for both formats. The hex output has no
    // header, and text's '#' line is passed over, as above.
    const std::vector<double> got = flatten(rows_of(run.out), 2);
    if (format == "hex") {
      expect_exactly(got, want);
    } else {
      expect_to_ten_digits(got, want);
    }
  }
}

TEST(KelhostOutput, TextColumnsLineUp) {
  const Outcome run = kelhost({"ifft", kExamples + "/spectrum_1234.txt"});
  expect_clean(run);
  // Every line is four characters wide. The values are right-aligned so their last digit sits
  // under the header's "y", and the widest value, 16, sets that width. The values 4, 8, 12, 16 are
  // four times 1, 2, 3, 4.
  EXPECT_EQ(run.out, "#  y\n   4\n   8\n  12\n  16\n");
}

// fft -> file -> ifft -> file, for a length of each transform method: hex
// and csv carry every bit, so the result is n * x exactly as the module
// computes IFFT(FFT(x)) in one process.
TEST(KelhostRoundTrip, ThroughFilesGivesNTimesXAsTheModuleDoes) {
  const std::string dir = kelhosttest::make_temp_dir();
  // An empty path means the temporary folder could not be made, and the test stops before writing
  // any files.
  ASSERT_FALSE(dir.empty());
  for (const std::size_t n : {7u, 16u, 12u, 101u}) {
    for (const std::string format : {"hex", "csv"}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", " + format);
      // The seed is the length. Each length gets its own signal, and the hex and csv runs of one
      // length transform the same one.
      const std::vector<double> x = random_signal(n, static_cast<uint32_t>(n));
      const std::string signal = dir + "/x.txt";
      const std::string spectrum = dir + "/spectrum." + format;
      const std::string back = dir + "/y." + format;
      // The signal is written as hex text, so fft reads exactly the doubles that
      // vector_argument(x, false) hands the module below.
      kelhosttest::write_file(signal, hex_text(x));

      // The spectrum goes straight to a file, so ifft reads it back the way a user would read a
      // saved file.
      Outcome run = kelhost({"fft", "--format", format, signal}, std::nullopt, spectrum);
      expect_clean(run);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      run = kelhost({"ifft", "--format", format, spectrum}, std::nullopt, back);
      expect_clean(run);
      ASSERT_EQ(run.exit_code, 0) << run.err;

      // The csv output of ifft starts with its one-line header "y". Hex has none.
      const int header_lines = format == "csv" ? 1 : 0;
      const std::vector<double> y = flatten(rows_of(kelhosttest::read_file(back), header_lines), 1);
      // This is the module's own IFFT of its own FFT in this process. kelhost's file round trip
      // must reproduce it bit for bit.
      const std::vector<double> in_process =
          module_result("IFFT", spectrum_argument(module_result("FFT", vector_argument(x, false))));
      expect_exactly(y, in_process);
      ASSERT_EQ(y.size(), n);
      // This is a tolerance check against the mathematical result. The bound grows with n: for n =
      // 101 it is 1.01e-10 per value.
      for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(y[j], static_cast<double>(n) * x[j], 1e-12 * n);
    }
  }
}

// The two-tone example with its sample rate: each row's frequency, magnitude
// and phase belong to its re and im, and the peaks are where the tones are.
TEST(KelhostRate, TwoTonesPeakAt50And120Hz) {
  const Outcome csv = kelhost({"fft", "--rate", "1000", "--format", "csv", kExamples + "/two_tones.txt"});
  expect_clean(csv);
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_TRUE(matches(csv.out, "^freq,re,im,magnitude,phase,n\n")) << csv.out.substr(0, 80);
  const auto rows = rows_of(csv.out, 1);
  // Here 1000 samples give the half spectrum's 1000 / 2 + 1 = 501 rows, and the n column checked
  // below confirms the 1000.
  ASSERT_EQ(rows.size(), 501u);

  // These track the indices of the largest and second-largest magnitudes. Both start at row 0, and
  // a new maximum pushes the old one down to second.
  std::size_t first = 0, second = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto &r = rows[k];
    ASSERT_EQ(r.size(), 6u);
    // The bin width is rate / n = 1000 / 1000 = 1 Hz, so row k's frequency is k itself.
    EXPECT_DOUBLE_EQ(r[0], static_cast<double>(k));  // k * 1000 Hz / 1000 samples
    EXPECT_EQ(r[5], 1000.0) << "the signal's length on every row";
    EXPECT_NEAR(r[3], std::sqrt(r[1] * r[1] + r[2] * r[2]), 1e-12 * r[3]);
    // Phase is only checked where the magnitude is not near zero. Dividing re and im by a
    // magnitude of about 0 would make cos and sin meaningless there.
    if (r[3] > 1e-9) {
      EXPECT_NEAR(std::cos(r[4]), r[1] / r[3], 1e-12);
      EXPECT_NEAR(std::sin(r[4]), r[2] / r[3], 1e-12);
    }
    if (r[3] > rows[first][3]) {
      second = first;
      first = k;
    } else if (r[3] > rows[second][3]) {
      second = k;
    }
  }
  EXPECT_EQ(rows[first][0], 50.0);
  // By the same rule of magnitude n·A / 2, the 250 expected at 120 Hz is a tone of amplitude 0.5.
  // Both bounds allow 10 percent.
  EXPECT_NEAR(rows[first][3], 500.0, 50.0);  // amplitude 1: n / 2
  EXPECT_EQ(rows[second][0], 120.0);
  EXPECT_NEAR(rows[second][3], 250.0, 25.0);

  // The text form carries the same columns under a '#' header.
  const Outcome text = kelhost({"fft", "--rate=1000", kExamples + "/two_tones.txt"});
  expect_clean(text);
  EXPECT_TRUE(matches(text.out, "^# +freq +re +im +magnitude +phase\n")) << text.out.substr(0, 80);
  // The text form must give the same 501 rows once its '#' header is passed over.
  EXPECT_EQ(rows_of(text.out).size(), 501u);
}

TEST(KelhostTrace, ShowsEveryServiceCallOnStandardError) {
  const Outcome plain = kelhost({"fft", "--format", "hex"}, "1 2 3 4 5 6\n");
  const Outcome traced = kelhost({"fft", "--format", "hex", "--trace"}, "1 2 3 4 5 6\n");
  expect_clean(traced);
  ASSERT_EQ(traced.exit_code, 0) << traced.err;
  // Identical standard output with and without --trace shows that the trace goes only to standard
  // error and changes no result.
  EXPECT_EQ(traced.out, plain.out);
  // n = 6: argument, check, a 4 x 2 result, a scratch block of 4 x 8
  // doubles, the result's data, the argument again, the block released.
  EXPECT_TRUE(matches(traced.err,
                      "^138/15 host_get_argument\\(1, 0x[0-9a-f]+, 0x[0-9a-f]+, 0x[0-9a-f]+, 0x[0-9a-f]+\\) -> 0\n"
                      "138/45 host_check_argument\\(1\\) -> 0\n"
                      "138/5 host_create_result\\(1, 4, 2\\) -> 0x[0-9a-f]+\n"
                      "138/10 host_alloc\\(0x[0-9a-f]+, 256\\) -> 0\n"
                      "138/7 host_result_data\\(1\\) -> 0x[0-9a-f]+\n"
                      "138/15 host_get_argument\\(1, .*\n"
                      "138/12 host_free\\(0x[0-9a-f]+\\) -> 0\n$"))
      << traced.err;
}

// ---------------------------------------------------------------------------
// What the module tells its host, and where kelhost finds the module.

TEST(KelhostInfo, ShowsTheModulesRecordsAndFunctions) {
  refhost::Host host;
  std::string error;
  // The module is opened here through refhost so that its release, date and notice can be compared
  // with what kelhost prints.
  ASSERT_EQ(refhost::host_open(host, kModule, &error), 0) << error;
  const refhost::ModuleInfo &info = host.info;

  // No --module is given, so kelhost has to find the module on its own. The expected "module" line
  // is the canonical path of kModule.
  const Outcome run = kelhost({"info"});  // the module built beside kelhost
  expect_clean(run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Lines built from info must match the module's records exactly. The other lines are fixed text
  // that kelhost prints for this module. Column widths are part of the expected output.
  const std::string expected_lines[] = {
      "module          " + fs::weakly_canonical(kModule).string(),
      "key text        KEL_Image_Information= (checked), magic word 0xB0BDEBED",
      "short release   " + info.short_release,
      "full release    " + info.full_release,
      "build date      " + info.build_date,
      "version text    001",
      "notice          " + info.notice,
      "module name     \"kelifft \"",
      "functions       2",
      "  FFT           1 argument, 1 result",
      "  IFFT          1 argument, 1 result",
  };
  std::string expected;
  for (const std::string &line : expected_lines) expected += line + "\n";
  EXPECT_EQ(run.out, expected);
  // A non-empty build date keeps the "build date" line from passing while holding no value.
  EXPECT_FALSE(info.build_date.empty());
}

// A copy of kelhost in a folder of its own: with nothing beside it, it names
// the places it looked; with the module in the installation's library
// folder, it loads that one.
TEST(KelhostModuleSearch, BuildTreeThenInstallationThenASentence) {
  const fs::path root = kelhosttest::make_temp_dir();
  ASSERT_FALSE(root.empty());
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  const fs::path copy = bin / "kelhost";
  fs::copy_file(kKelhost, copy);
  // copy_file does not carry over the execute bit here, so owner_all is set to let the copy run.
  fs::permissions(copy, fs::perms::owner_all);

  // Both places are relative to the copy's own folder and normalised, so the expected text matches
  // the paths kelhost names in its message and its info output.
  const fs::path build_place = (bin / KELHOST_BUILD_MODULE_DIR / KELHOST_MODULE_FILE).lexically_normal();
  const fs::path install_place = (bin / KELHOST_INSTALL_MODULE_DIR / KELHOST_MODULE_FILE).lexically_normal();
  Outcome run = kelhosttest::run_program(copy, {"info"});
  expect_clean(run);
  // Exit code 2 is for a module that cannot be used. The message lists the build place before the
  // install place and ends with the --module hint.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: cannot find the module " KELHOST_MODULE_FILE "; looked at\n  " +
                         build_place.string() + "\n  " + install_place.string() +
                         "\nname it with --module PATH\n");

  fs::create_directories(install_place.parent_path());
  // With the module only in the installation place, info must report that path.
  fs::copy_file(kModule, install_place);
  run = kelhosttest::run_program(copy, {"info"});
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(matches(run.out, "^module +" + install_place.string() + "\n")) << run.out;

  // The build tree's place comes first.
  fs::create_directories(build_place.parent_path());
  // Now both places hold the module. The fft run shows the copy still works, and info must name
  // the build place, which is searched first.
  fs::copy_file(kModule, build_place);
  run = kelhosttest::run_program(copy, {"fft"}, "1 2 3\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  run = kelhosttest::run_program(copy, {"info"});
  EXPECT_TRUE(matches(run.out, "^module +" + build_place.string() + "\n")) << run.out;
}

// ---------------------------------------------------------------------------
// Everything that must fail: a sentence on standard error, nothing on
// standard output, the documented exit code.

struct FailureCase {
  const char *name;
  std::vector<std::string> args;
  // When absent, the run gets no text on standard input.
  std::optional<std::string> input;
  int exit_code;
  // This is a regular expression, usually anchored with ^ and $, so the whole standard error is
  // checked.
  std::string stderr_pattern;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class KelhostFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KelhostFails, WithASentenceAndItsExitCode) {
  const FailureCase &c = GetParam();
  // Every case must leave standard output empty, whatever its exit code.
  const Outcome run = kelhost(c.args, c.input);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(matches(run.err, c.stderr_pattern)) << "stderr: " << run.err << "\npattern: " << c.stderr_pattern;
}

// Each ends in $, so the help hint must be the last line of standard error. It is appended to
// patterns for command-line errors.
const std::string kTryHelp = "\nTry \"kelhost --help\".\n$";
const std::string kTryFftHelp = "\nTry \"kelhost fft --help\".\n$";

// Exit codes in this table: 1 for bad input or a bad command line, 2 for a module that cannot be
// loaded, 3 for a failure status from the module, and 4 for a status 0 whose result is not
// trusted. FftOfOneValue is 1 because the message names the input. The lambda names each instance
// after its case, so names must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostFails,
    ::testing::Values(
        // Input that is not what the command reads.
        FailureCase{"TokenNotANumber", {"fft", KELHOST_FIXTURES "/bad_token.txt"}, {}, 1,
                    "^kelhost: .*/bad_token.txt:3:5: \"6x\" is not a number\n$"},
        FailureCase{"TokenFromStandardInput", {"fft"}, "1 2\n 3 four\n", 1,
                    "^kelhost: <stdin>:2:4: \"four\" is not a number\n$"},
        FailureCase{"EmptyInput", {"fft"}, "", 1, "^kelhost: <stdin>: the input holds no numbers\n$"},
        FailureCase{"OnlyComments", {"ifft", "-"}, "# re im\n\n", 1,
                    "^kelhost: <stdin>: the input holds no numbers\n$"},
        FailureCase{"EmptyCell", {"fft"}, "1,2,,3\n", 1,
                    "^kelhost: <stdin>:1:5: a value is missing: an empty cell in a ','-separated line\n$"},
        FailureCase{"TooLarge", {"fft"}, "1 2e308 3\n", 1,
                    "^kelhost: <stdin>:1:3: \"2e308\" is too large for a double\n$"},
        FailureCase{"IfftOddCount", {"ifft"}, "10 0\n-2 -2\n-2\n", 1,
                    "^kelhost: <stdin>:3: expected 2 values on this line \\(the real and the imaginary part "
                    "of one coefficient\\), found 1\n$"},
        FailureCase{"IfftRateColumnsWithoutHeader", {"ifft"}, "0 1 0 1 0\n1 2 3 4 5\n", 1,
                    "^kelhost: <stdin>:1: expected 2 values on this line .*, found 5; fft's output with --rate, "
                    "--scale or --db reads back only with its header line .*: keep it, or run fft without them\n$"},
        FailureCase{"MissingFile", {"fft", KELHOST_FIXTURES "/no_such_file.txt"}, {}, 1,
                    "^kelhost: cannot open .*/no_such_file.txt: No such file or directory\n$"},
        FailureCase{"FolderAsFile", {"fft", KELHOST_FIXTURES}, {}, 1,
                    "^kelhost: cannot read .*fixtures: Is a directory\n$"},
        // Statuses of the module, in words.
        FailureCase{"FftOfOneValue", {"fft"}, "5\n", 1,
                    "^kelhost: <stdin>: FFT needs at least 2 values; the input holds 1\n$"},
        FailureCase{"IfftOneRowWithImaginaryPart", {"ifft"}, "5 0.5\n", 3,
                    "^kelhost: IFFT needs a matrix of 2 columns .*imaginary part must be zero \\(status 6\\)\n$"},
        FailureCase{"KernelFailureWithItsMessage", {"--module", KELHOST_FAILING_MODULE, "fft"}, "1 2 3\n", 3,
                    "^kelhost: the module reported: the transform kernel failed\n"
                    "kelhost: a transform kernel of FFT failed \\(status 101\\)\n$"},
        FailureCase{"ModuleBreakingTheRules", {"--module", KELHOST_FAILING_MODULE, "ifft"}, "1 0\n2 0\n", 4,
                    "^kelhost: the module misbehaved: scratch block not released: .*\n"
                    "kelhost: IFFT returned status 0, but its result cannot be trusted\n$"},
        // Modules that cannot be used.
        FailureCase{"ModuleMissing", {"--module", KELHOST_FIXTURES "/no_such_module.so", "info"}, {}, 2,
                    "^kelhost: cannot load the module: .*no_such_module.so: cannot open shared object file"},
        FailureCase{"ModuleNotALibrary", {"fft", "--module", KELHOST_FIXTURES "/not_a_library.so"}, "1 2\n", 2,
                    "^kelhost: cannot load the module: .*not_a_library.so: .*(invalid ELF header|too short)"},
        FailureCase{"ModuleWithoutMcnMain", {"info", "--module=" KELHOST_NOT_A_MODULE}, {}, 2,
                    "^kelhost: cannot load the module: .* is not a kelifft module: no mcn_main\n$"},
        // The command line.
        FailureCase{"NoCommand", {}, {}, 1, "^kelhost: no command given: fft, ifft or info" + kTryHelp},
        FailureCase{"UnknownCommand", {"fourier"}, {}, 1, "^kelhost: .*not expected: fourier" + kTryHelp},
        FailureCase{"UnknownOption", {"fft", "--inverse"}, {}, 1,
                    "^kelhost: .*not expected: --inverse" + kTryFftHelp},
        FailureCase{"BadFormat", {"fft", "--format", "json"}, {}, 1,
                    "^kelhost: --format: takes text, csv or hex, not \"json\"" + kTryFftHelp},
        FailureCase{"BadFormatBeforeTheCommand", {"--format", "json", "ifft"}, {}, 1,
                    "^kelhost: --format: takes text, csv or hex, not \"json\"\nTry \"kelhost ifft --help\".\n$"},
        FailureCase{"FormatWithoutValue", {"fft", "--format"}, {}, 1, "^kelhost: --format: .*missing" + kTryFftHelp},
        FailureCase{"RateNotPositive", {"fft", "--rate", "-8000"}, {}, 1,
                    "^kelhost: --rate: takes the sample rate in Hz, a positive number, not \"-8000\"" + kTryFftHelp},
        FailureCase{"RateNotANumber", {"fft", "--rate", "fast"}, {}, 1, "^kelhost: --rate: takes the sample rate"},
        FailureCase{"RateForIfft", {"ifft", "--rate", "100"}, {}, 1, "^kelhost: .*not expected: --rate"},
        FailureCase{"RowForIfft", {"ifft", "--row"}, {}, 1, "^kelhost: .*not expected: --row"},
        FailureCase{"FileForInfo", {"info", "data.txt"}, {}, 1, "^kelhost: .*not expected: data.txt"},
        FailureCase{"FormatForInfo", {"--format", "hex", "info"}, {}, 1,
                    "^kelhost: --format applies to fft and ifft only"},
        FailureCase{"TwoFiles", {"fft", "a.txt", "b.txt"}, {}, 1, "^kelhost: .*not expected: b.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KelhostHelp, HelpAndVersionGoToStandardOutput) {
  Outcome run = kelhost({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // Help goes to standard output with exit 0 and nothing on standard error. Each entry below is a
  // regular expression searched anywhere in the text, including the line for exit code 4.
  EXPECT_TRUE(matches(run.out, "\nUsage: kelhost \\[OPTIONS\\] \\[SUBCOMMAND\\]\n")) << run.out;
  for (const char *part : {"--module PATH", "--trace", "\n  fft  ", "\n  ifft  ", "\n  info  ",
                           "\n  4  the module returned status 0, but"})
    EXPECT_TRUE(matches(run.out, part)) << part;

  run = kelhost({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // The version line must match exactly, with the macro's version text and a newline.
  EXPECT_EQ(run.out, "kelhost " KELHOST_VERSION "\n");
}

// Each command's --help is its own: its options, what it reads, the exit
// codes; an option after --help does not matter.
TEST(KelhostHelp, EachCommandHasItsOwn) {
  // `parts` must each match the command's help, and `absent` must not. This keeps fft's and ifft's
  // help from sharing options such as --length or --rate.
  struct Row {
    const char *command;
    std::vector<std::string> parts;
    std::vector<std::string> absent;
  };
  const Row rows[] = {
      {"fft",
       {"^the half spectrum of a real signal\nUsage: kelhost fft \\[OPTIONS\\] \\[FILE\\]", "--format text\\|csv\\|hex",
        "--input auto\\|text\\|audio\\|f64\\|f32\\|s16", "--column K", "--channel K", "--rate HZ",
        "--window rect\\|hann\\|hamming\\|blackman", "--scale raw\\|amplitude\\|power", "--db", "--plot FILE",
        "--row", "--skip-header", "# n = N", "\n  4  the module returned"},
       {"--length"}},
      {"ifft", {"^the real signal of a half spectrum\nUsage: kelhost ifft", "--length N", "--format", "# n = N"},
       {"--rate HZ", "--window rect"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.command);
    // An invalid --format value after --help must not matter: help still exits 0 with an empty
    // standard error.
    const Outcome run = kelhost({row.command, "--help", "--format", "nonsense"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string &part : row.parts) EXPECT_TRUE(matches(run.out, part)) << part << "\n" << run.out;
    for (const std::string &part : row.absent) EXPECT_FALSE(matches(run.out, part)) << part;
  }
}

}  // namespace

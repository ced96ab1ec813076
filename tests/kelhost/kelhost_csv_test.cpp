// kelhost on tables as spreadsheets, scripts and people write them, run as a
// user runs it: each table hands the module the column asked for, each
// missing or ambiguous value is refused with its line and column (exit 1),
// and fft's csv output is plain CSV that Python's csv module reads with no
// options and that ifft reads back to the signal's own length.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"
#include "tests/support/random_values.h"

namespace {

using namespace kelhosttest;

Outcome kelhost(const std::vector<std::string> &args, const std::optional<std::string> &input = std::nullopt) {
  // Unlike the CLI test's wrapper, this one has no output-file path, so everything is read from
  // Outcome::out.
  return run_program(KELHOST_PATH, args, input);
}

// Decided at compile time. Cases whose input holds a '"' are skipped when kelhost was built
// without libcsv.
bool quoted_fields() {
#ifdef KELHOST_HAVE_LIBCSV
  return true;
#else
  return false;
#endif
}

// ---------------------------------------------------------------------------
// Each table: FFT is handed exactly the column asked for.

struct TableCase {
  const char *name;
  // --format hex is appended after these, so options that follow the command name are exercised
  // too.
  std::vector<std::string> args;  // before --format hex
  std::string input;
  // The exact column FFT must receive. It is passed as a column vector (flag false) when the
  // expected result is computed.
  std::vector<double> signal;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class KelhostTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(KelhostTable, HandsTheModuleTheColumn) {
  const TableCase &c = GetParam();
  // Only inputs with a double quote depend on libcsv. Unquoted tables run in every build.
  if (c.input.find('"') != std::string::npos && !quoted_fields()) GTEST_SKIP() << "built without libcsv";
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--format", "hex"});
  const Outcome run = kelhost(args, c.input);
  expect_clean(run);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Comparing bit for bit with the module's FFT of `signal` proves kelhost picked the right column
  // and parsed each cell exactly.
  expect_exactly(flatten(rows_of(run.out), 2), module_result("FFT", vector_argument(c.signal, false)));
}

// Column numbers count from 1: "--column 2" on "time,value" picks value. GivenSpace reads "1\t\t2"
// as two values, while the same text without a delimiter is refused below as an empty tab cell.
// PlainColumnAsEver shows a '#' line is skipped and 0x1p-1 reads as 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostTable,
    ::testing::Values(
        TableCase{"ColumnByName", {"fft", "--column", "value"}, "time,value\n0,5\n1,6\n2,7\n", {5, 6, 7}},
        TableCase{"ColumnByPlace", {"fft", "--column", "2"}, "time,value\n0,5\n1,6\n2,7\n", {5, 6, 7}},
        TableCase{"QuotedHeaderAndValues", {"fft", "--column", "volts, peak"},
                  "\"time (s)\",\"volts, peak\"\n\"0\",\"1.5\"\n1,\"-2\"\n", {1.5, -2}},
        TableCase{"Semicolons", {"fft", "--column", "v"}, "t;v\n0;1.5\n1;2.5\n", {1.5, 2.5}},
        TableCase{"Tabs", {"fft", "--column", "2"}, "0\t1.5\n1\t2.5\n", {1.5, 2.5}},
        TableCase{"TabHeaderWithAnEmptyFirstName", {"fft", "--column", "b"}, "\ta\tb\n0\t1\t2\n1\t3\t4\n", {2, 4}},
        TableCase{"ByteOrderMarkAndCrlf", {"fft", "--column", "v"}, "\xEF\xBB\xBFt,v\r\n0,3\r\n1,4\r\n", {3, 4}},
        TableCase{"GivenDelimiter", {"fft", "--delimiter", ";", "--column", "2"}, "0;1\n1;2\n", {1, 2}},
        TableCase{"GivenTab", {"fft", "--delimiter", "tab", "--column", "2"}, "a\tb\n0\t 7\n1\t8\n", {7, 8}},
        TableCase{"GivenSpace", {"fft", "--delimiter", "space"}, "1\t\t2\n", {1, 2}},
        TableCase{"QuotedColumn", {"fft"}, "\"v\"\n\"1\"\n\"2\"\n\"4\"\n", {1, 2, 4}},
        TableCase{"PlainColumnAsEver", {"fft"}, "# n = 3\n1\n0x1p-1\n  -inf\n", {1, 0.5, -INFINITY}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Refusals: exit 1, one sentence, the line and column where it stands.

struct RefusalCase {
  // Gives the case its test name.
  const char *name;
  std::vector<std::string> args;
  std::string input;
  std::string stderr_pattern;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class KelhostTableRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Every refusal exits 1 with nothing on standard output. The exit-code check prints out rather
// than err, so unexpected output shows on failure.
TEST_P(KelhostTableRefusal, WithASentenceAndExitOne) {
  const RefusalCase &c = GetParam();
  if (c.input.find('"') != std::string::npos && !quoted_fields()) GTEST_SKIP() << "built without libcsv";
  const Outcome run = kelhost(c.args, c.input);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(matches(run.err, c.stderr_pattern)) << run.err << "\npattern: " << c.stderr_pattern;
}

// This is the shared tail of the empty-cell message, and its $ requires it to end standard error.
const std::string kMissing = "a value is missing: an empty cell in a ','-separated line\n$";

// Columns count characters from 1. In "1,,2" the empty cell starts at column 3, just after "1,".
// In "3,4," the empty last cell is at column 5, past the final comma. In "\"1\",\"\"" the four
// characters of "\"1\"," put the empty quoted cell at 5. IfftRowsOfTwoLengths needs the same n on
// every row.
INSTANTIATE_TEST_SUITE_P(
    Table, KelhostTableRefusal,
    ::testing::Values(
        RefusalCase{"EmptyFirstCell", {"fft", "--column", "1"}, "0,5\n1,6\n,7\n3,8\n",
                    "^kelhost: <stdin>:3:1: " + kMissing},
        RefusalCase{"LoneComma", {"fft"}, "5\n6\n,\n8\n",
                    "^kelhost: <stdin>:3:1: a ',' with no value beside it in a blank-separated text: a value is "
                    "missing, or the text mixes separators\n$"},
        RefusalCase{"EmptyLastCell", {"fft", "--column", "1"}, "1,2\n3,4,\n",
                    "^kelhost: <stdin>:2:5: a value is missing: the line ends with a ',', an empty last cell "
                    "\\(kelhost takes no delimiter at the end of a line\\)\n$"},
        RefusalCase{"EmptyMiddleCell", {"fft", "--column", "3"}, "a,b,c\n1,,2\n", "^kelhost: <stdin>:2:3: " + kMissing},
        RefusalCase{"QuotedEmptyCell", {"fft", "--column", "2"}, "\"a\",\"b\"\n\"1\",\"\"\n",
                    "^kelhost: <stdin>:2:5: " + kMissing},
        RefusalCase{"DecimalCommasOrFourValues", {"fft"}, "1,5 2,5\n",
                    "^kelhost: <stdin>:1:3: the cell \"5 2\" of a ','-separated line holds blank-separated values: "
                    "the line could be read two ways .*kelhost reads no decimal commas"},
        RefusalCase{"DecimalCommaInABlankText", {"fft"}, "1.5\n2,5\n",
                    "^kelhost: <stdin>:2:1: \"2,5\" holds a ',' in a blank-separated text: it could be a decimal "
                    "comma or a separator; kelhost reads no decimal commas"},
        RefusalCase{"NameNotInTheHeader", {"fft", "--column", "volts"}, "time,value\n0,1\n1,2\n",
                    "^kelhost: --column volts: the header of <stdin> names no such column; it names \"time\", "
                    "\"value\"\n$"},
        RefusalCase{"NameOverColumnsItDoesNotFit", {"fft", "--column", "b"}, "a b\n1 2 3\n",
                    "^kelhost: <stdin>:2: this line holds 3 values, but the header names 2 columns, so --column b "
                    "could pick the wrong one\n$"},
        RefusalCase{"NameWithoutAHeader", {"fft", "--column", "volts"}, "0,1\n1,2\n",
                    "^kelhost: --column volts picks a column by its name, but <stdin> has no header line"},
        RefusalCase{"TwoTabsAreAnEmptyCell", {"fft"}, "1\t\t2\n",
                    "^kelhost: <stdin>:1:3: a value is missing: an empty cell in a tab-separated line\n$"},
        RefusalCase{"UnknownDelimiter", {"fft", "--delimiter", "|"}, "1\n2\n",
                    "^kelhost: --delimiter: takes ,, ;, tab, space or whitespace, not \"\\|\""},
        RefusalCase{"DelimiterOnRawInput", {"fft", "--input", "f64", "--delimiter", ","}, "12345678",
                    "^kelhost: --delimiter applies to text input only"},
        RefusalCase{"IfftRowsOfTwoLengths", {"ifft"}, "re,im,n\n1,0,4\n2,0,5\n",
                    "^kelhost: <stdin>: row 2 of the values holds n = 5, but the first row holds n = 4: the rows "
                    "are not of one spectrum\n$"},
        RefusalCase{"IfftLengthThatIsNoLength", {"ifft"}, "re,im,n\n1,0,2.5\n",
                    "^kelhost: <stdin>: row 1 of the values holds .* in column n, which is not a signal's length"}),
    [](const auto &info) { return std::string(info.param.name); });

// A WAV file of 16-bit samples, written byte by byte.
std::string wav_bytes(const std::vector<int16_t> &samples, int rate) {
  std::string b;
  // Writes v little-endian, lowest byte first, as the RIFF layout requires.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  // Each 16-bit sample takes 2 bytes, so four samples make a data chunk of 8 bytes.
  const auto data = static_cast<uint32_t>(2 * samples.size());
  b += "RIFF";
  // 36 counts "WAVE" (4), the fmt chunk's 8-byte header with its 16-byte body, and the data
  // chunk's 8-byte header. Four samples give 36 + 8 = 44.
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // one channel
  u32(static_cast<uint32_t>(rate));
  // The byte rate is rate × channels × bytes per sample, here rate × 1 × 2, and the next two
  // fields are block align 2 and 16 bits.
  u32(static_cast<uint32_t>(2 * rate));
  u16(2);
  u16(16);
  b += "data";
  u32(data);
  // Casting to uint16_t keeps the two's-complement bits, so -16384 is written as the same two
  // bytes a 16-bit PCM sample holds.
  for (const int16_t s : samples) u16(static_cast<uint16_t>(s));
  return b;
}

TEST(KelhostTableRefusal, ColumnOnAudio) {
#ifndef KELHOST_HAVE_SNDFILE
  GTEST_SKIP() << "built without libsndfile";
#endif
  const std::string wav = wav_bytes({0, 16384, 0, -16384}, 8000);
  // This shows the WAV itself is accepted, so the failures below come from --column alone.
  ASSERT_EQ(kelhost({"fft"}, wav).exit_code, 0) << "the file itself reads";
  // Both the numeric and the name form of --column must be refused for audio input.
  for (const std::vector<std::string> &args : {std::vector<std::string>{"fft", "--column", "1"},
                                               std::vector<std::string>{"fft", "--column", "left"}}) {
    const Outcome run = kelhost(args, wav);
    expect_clean(run);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(matches(run.err, "^kelhost: --column applies to text input only; <stdin> is audio: choose a "
                                 "channel with --channel K\n$"))
        << run.err;
  }
}

// ---------------------------------------------------------------------------
// fft's csv output: its length on every row, read back by ifft.

TEST(KelhostCsvRoundTrip, IfftGivesTheSignalOfItsOwnLength) {
  // These cover even and odd lengths. For odd lengths, ifft can only give back the right length
  // from the n column.
  const std::vector<std::vector<double>> signals = {
      {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 0, 0, 0}, support::random_values(9, 7), support::random_values(10, 8)};
  for (const std::vector<double> &x : signals) {
    // The second set adds freq, magnitude and phase columns and power and dB scaling. ifft must
    // still find re and im by their header names.
    for (const std::vector<std::string> &extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--rate", "100", "--scale", "power", "--db"}}) {
      SCOPED_TRACE("n = " + std::to_string(x.size()) + (extra.empty() ? "" : " with --rate"));
      std::vector<std::string> args = {"fft", "--format", "csv"};
      args.insert(args.end(), extra.begin(), extra.end());
      const Outcome spectrum = kelhost(args, hex_text(x));
      ASSERT_EQ(spectrum.exit_code, 0) << spectrum.err;
      EXPECT_EQ(spectrum.out.find('#'), std::string::npos) << "no comment line in plain CSV";
      const Outcome back = kelhost({"ifft", "--format", "hex"}, spectrum.out);
      expect_clean(back);
      ASSERT_EQ(back.exit_code, 0) << back.err;
      // The in-process IFFT of the FFT already has x's length, so matching it exactly also checks
      // ifft's output length.
      const std::vector<double> want =
          module_result("IFFT", spectrum_argument(module_result("FFT", vector_argument(x, false))));
      ASSERT_EQ(want.size(), x.size());
      expect_exactly(flatten(rows_of(back.out), 1), want);
    }
  }
}

// 1 0 0 0 0: every row is (1, 0), and IFFT of 3 rows ending in a zero
// imaginary part makes 4 values: the column n says 5, so ifft fails rather
// than print a signal one short; --length still wins.
TEST(KelhostCsvRoundTrip, OddLengthThatCannotComeBackFails) {
  const Outcome spectrum = kelhost({"fft", "--format", "csv"}, "1 0 0 0 0\n");
  ASSERT_EQ(spectrum.exit_code, 0);
  // All three rows are (1, 0), and each carries n = 5.
  EXPECT_EQ(spectrum.out, "re,im,n\n1,0,5\n1,0,5\n1,0,5\n");
  const Outcome back = kelhost({"ifft"}, spectrum.out);
  expect_clean(back);
  // Exit 4, not 3: the module returned a result, but its length of 4 contradicts the n column's 5.
  EXPECT_EQ(back.exit_code, 4);
  EXPECT_EQ(back.out, "");
  EXPECT_TRUE(matches(back.err, "^kelhost: the spectrum is of a signal of 5 values, but IFFT returned 4: "));
  // --length 4 overrides the n column, so ifft accepts the spectrum and prints four values.
  const Outcome four = kelhost({"ifft", "--length", "4", "--format", "hex"}, spectrum.out);
  EXPECT_EQ(four.exit_code, 0) << four.err;
  EXPECT_EQ(rows_of(four.out).size(), 4u);
  // A row cut off the end no longer fits its length.
  EXPECT_EQ(kelhost({"ifft"}, "re,im,n\n10,0,4\n-2,2,4\n").exit_code, 4);
}

// Python's csv.DictReader, with no options, finds the columns by name and
// reads every row as numbers.
TEST(KelhostCsvOutput, PythonsDictReaderReadsIt) {
#ifndef KELHOST_PYTHON
  GTEST_SKIP() << "no python3";
#else
  const std::string dir = make_temp_dir();
  // The script prints the field names of the first row, then the row count, the sum of the re
  // column and the set of n values.
  const std::string script =
      "import csv, sys\n"
      "rows = list(csv.DictReader(open(sys.argv[1], newline='')))\n"
      "print(','.join(rows[0].keys()))\n"
      "print(len(rows), sum(float(r['re']) for r in rows), {int(r['n']) for r in rows})\n";
  write_file(dir + "/read.py", script);
  struct Case {
    std::vector<std::string> args;
    std::string fields;
  };
  // With --rate, the header gains freq, magnitude and phase, and DictReader must still find re and
  // n by name.
  for (const Case &c : {Case{{"fft", "--format", "csv"}, "re,im,n"},
                        Case{{"fft", "--format", "csv", "--rate", "8"}, "freq,re,im,magnitude,phase,n"}}) {
    SCOPED_TRACE(c.fields);
    // The five samples 1 to 5 give a half spectrum of 5 / 2 + 1 = 3 rows, written to a file for
    // Python to open.
    const Outcome spectrum = run_program(KELHOST_PATH, c.args, "1\n2\n3\n4\n5\n", dir + "/out.csv");
    ASSERT_EQ(spectrum.exit_code, 0) << spectrum.err;
    // Python reads the file with csv.DictReader and no options, so any extra comment or header
    // line would change the printed fields or counts.
    const Outcome python = run_program(KELHOST_PYTHON, {dir + "/read.py", dir + "/out.csv"});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    // 3 rows; the real parts 15, -2.5, -2.5 add up to 10; n = 5 on each.
    EXPECT_EQ(python.out, c.fields + "\n3 10.0 {5}\n");
  }
#endif
}

}  // namespace

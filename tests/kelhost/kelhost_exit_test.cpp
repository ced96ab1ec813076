// kelhost's exit status: one table (kelhost/exit_codes.h) from the kind of
// failure to the code. The help of every command and docs/kelhost.md must
// state that table, read here by their own rules rather than through the
// code that writes them; the built kelhost must end with each code the table
// holds, for a run of each kind.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kelhost/exit_codes.h"
#include "kelhost/transform_call.h"
#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_module.h"

namespace {

using kelhost::ExitRow;
using kelhost::Failure;
using kelhost::kExitTable;
using namespace kelhosttest;

const std::string kKelhost = KELHOST_PATH;

// (code, meaning) in the order of the table.
using Listed = std::vector<std::pair<int, std::string>>;

Listed table_rows() {
  Listed rows;
  for (const ExitRow &row : kExitTable) rows.emplace_back(row.code, std::string(row.meaning));
  return rows;
}

// The help's "Exit status:" list as a reader sees it: a line "  N  text"
// starts an entry, a line of five blanks and more text continues it.
Listed help_rows(const std::string &help, std::string *complaint) {
  Listed rows;
  const std::size_t at = help.find("\nExit status:\n");
  if (at == std::string::npos) {
    *complaint = "no \"Exit status:\" line";
    return rows;
  }
  std::istringstream lines(help.substr(at + 14));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 80) *complaint = "a line wider than 80 columns: " + line;
    if (line.size() > 5 && line.compare(0, 2, "  ") == 0 && line[2] >= '0' && line[2] <= '9' &&
        line.compare(3, 2, "  ") == 0) {
      rows.emplace_back(line[2] - '0', line.substr(5));
    } else if (line.size() > 5 && line.compare(0, 5, "     ") == 0 && line[5] != ' ' && !rows.empty()) {
      rows.back().second += " " + line.substr(5);
    } else if (!line.empty()) {
      break;  // the list has ended
    }
  }
  return rows;
}

TEST(KelhostExitTable, EveryHelpListsTheTable) {
  const std::vector<std::string> commands[] = {
      {"--help"}, {"fft", "--help"}, {"ifft", "--help"}, {"info", "--help"}};
  for (const std::vector<std::string> &args : commands) {
    SCOPED_TRACE(args[0]);
    const Outcome run = run_program(kKelhost, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string complaint;
    EXPECT_EQ(help_rows(run.out, &complaint), table_rows());
    EXPECT_EQ(complaint, "");
  }
}

// docs/kelhost.md: the rows "| N | meaning ... |" of the table under
// "### Errors and exit codes", in order, each cell beginning with the
// table's words (more may follow them).
TEST(KelhostExitTable, DocsListTheTable) {
  std::ifstream in(KELHOST_DOCS);
  ASSERT_TRUE(in) << KELHOST_DOCS;
  bool section = false;
  Listed rows;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("### ", 0) == 0) section = line == "### Errors and exit codes";
    if (!section || line.size() < 6 || line.compare(0, 2, "| ") != 0 || line[2] < '0' || line[2] > '9') continue;
    ASSERT_EQ(line.compare(3, 3, " | "), 0) << line;
    rows.emplace_back(line[2] - '0', line.substr(6));
  }
  const Listed want = table_rows();
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].first, want[i].first) << "row " << i;
    EXPECT_EQ(rows[i].second.substr(0, want[i].second.size()), want[i].second) << "row " << i;
  }
}

// ---------------------------------------------------------------------------
// A run of each kind, through the built kelhost.

struct KindRun {
  const char *name;
  Failure failure;
  std::vector<std::string> args;
  std::optional<std::string> input;
  std::string stdout_path;  // "": captured
  std::string stderr_pattern;
};

void PrintTo(const KindRun &row, std::ostream *out) { *out << row.name; }

const KindRun kKindRuns[] = {
    {"Success", Failure::kNone, {"fft"}, "1 2 3 4\n", "", "^$"},
    {"CommandLine", Failure::kCommandLine, {"fft", "--window", "kaiser"}, "1 2\n", "",
     "^kelhost: --window: takes rect, hann, hamming or blackman, not \"kaiser\"\n"
     "Try \"kelhost fft --help\".\n$"},
    {"Input", Failure::kInput, {"fft"}, "1 two\n", "", "^kelhost: <stdin>:1:3: \"two\" is not a number\n$"},
    // /dev/full takes no byte: standard output cannot be written.
    {"Output", Failure::kOutput, {"fft"}, "1 2 3 4\n", "/dev/full",
     "^kelhost: cannot write the output: No space left on device\n$"},
    {"ModuleUnusable", Failure::kModuleUnusable, {"--module", KELHOST_FIXTURES "/no_such_module.so", "fft"}, "1 2\n",
     "", "^kelhost: cannot load the module: .*no_such_module.so"},
    {"ModuleStatus", Failure::kModuleStatus, {"ifft"}, "5 0.5\n", "",
     "^kelhost: IFFT needs a matrix of 2 columns .*\\(status 6\\)\n$"},
    {"NotTheAnswer", Failure::kNotTheAnswer, {"ifft", "--length", "5"}, "1 0\n1 0\n1 0\n", "",
     "^kelhost: the spectrum is of a signal of 5 values, but IFFT returned 4"},
    {"Misbehaved", Failure::kMisbehaved, {"--module", KELHOST_FAILING_MODULE, "ifft"}, "1 0\n2 0\n", "",
     "^kelhost: the module misbehaved: scratch block not released: .*\n"
     "kelhost: IFFT returned status 0, but its result cannot be trusted\n$"},
};

class KelhostExitCode : public ::testing::TestWithParam<KindRun> {};

TEST_P(KelhostExitCode, IsTheTablesForTheKind) {
  const KindRun &row = GetParam();
  const Outcome run = run_program(kKelhost, row.args, row.input, row.stdout_path);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, kelhost::exit_code(row.failure)) << run.err;
  EXPECT_TRUE(matches(run.err, row.stderr_pattern))
      << "stderr: " << run.err << "\npattern: " << row.stderr_pattern;
  if (row.failure != Failure::kNone) {
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KelhostExitCode, ::testing::ValuesIn(kKindRuns),
                         [](const auto &info) { return std::string(info.param.name); });

// kelhost itself cannot go on: under an address space of 64 MB, which is
// room enough to start (--version runs), it runs out of memory reading 4
// million values (8 MB of text, 32 MB of doubles, more while they grow).
TEST(KelhostExitCodeHost, OutOfMemoryIsKelhostsOwnFailure) {
#if defined(KELITEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit leaves it room to start";
#endif
  if (!emulator_prefix().empty()) GTEST_SKIP() << "the emulator itself needs more address space than the limit";
  if (access(KELHOST_PRLIMIT, X_OK) != 0) GTEST_SKIP() << "no prlimit (util-linux) to limit the address space";
  const std::vector<std::string> limit = {"--as=67108864", "--", kKelhost};
  auto limited = [&](std::vector<std::string> args) {
    args.insert(args.begin(), limit.begin(), limit.end());
    return args;
  };
  const Outcome starts = run_program(KELHOST_PRLIMIT, limited({"--version"}));
  ASSERT_EQ(starts.exit_code, 0) << "kelhost cannot start under the limit: " << starts.err;

  std::string input;
  for (int i = 0; i < 4000000; ++i) input += "1\n";
  const Outcome run = run_program(KELHOST_PRLIMIT, limited({"fft", "--format", "hex"}), input);
  EXPECT_EQ(run.exit_code, kelhost::exit_code(Failure::kHost)) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: out of memory: the input is too large for this machine\n");
}

// Every kind of the table has its run above, so every code is reached.
TEST(KelhostExitTable, EveryKindHasARun) {
  std::set<Failure> covered = {Failure::kHost};  // OutOfMemoryIsKelhostsOwnFailure
  for (const KindRun &row : kKindRuns) covered.insert(row.failure);
  for (const ExitRow &row : kExitTable)
    EXPECT_TRUE(covered.count(row.failure) == 1) << "no run ends with exit " << row.code << ": " << row.meaning;
}

// ---------------------------------------------------------------------------
// The call stage's judgement, in this process, of what a module returns: the
// fake module (tests/support/fake_module.h) registers "FFT" and answers as
// each row's script says, for the signal 1 2 3 4 (or 1e308 1e308 1 1).

struct CallRow {
  const char *name;
  std::vector<fake::Step> script;
  bool huge_input;  // 1e308 1e308 1 1, which the script's doubling overflows
  Failure failure;
  std::string notes_pattern;  // the notes, one a line
};

void PrintTo(const CallRow &row, std::ostream *out) { *out << row.name; }

using fake::Step;
const Step kTake = {fake::kGetArgument, 0};
const Step kRows3 = {fake::kCreateResult, 1, 3, 2};  // n / 2 + 1 rows of re and im
const Step kDouble = {fake::kCopyToResult, 0, 4};    // result = 2 x argument
const Step kZero = {fake::kReturn, KELI_STATUS_OK};

const CallRow kCallRows[] = {
    {"ShapeAndStatusAsPromised", {kTake, kRows3, kDouble, kZero}, false, Failure::kNone, "^$"},
    {"FailingStatus", {kTake, {fake::kReturn, 6}}, false, Failure::kModuleStatus, "\\(status 6\\)\n$"},
    {"MessageThenFailingStatus",
     {{fake::kNote, KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B}, {fake::kReturn, KELI_STATUS_KERNEL}}, false,
     Failure::kModuleStatus,
     "^the module reported: the transform kernel failed\na transform kernel of FFT failed \\(status 101\\)\n$"},
    {"ScratchNotReleased", {{fake::kAlloc, 0, 64}, kTake, kRows3, kDouble, kZero}, false, Failure::kMisbehaved,
     "^the module misbehaved: scratch block not released: .*\nFFT returned status 0, but its result cannot be "
     "trusted\n$"},
    {"TooFewRows", {kTake, {fake::kCreateResult, 1, 2, 2}, kDouble, kZero}, false, Failure::kMisbehaved,
     "^FFT returned a 2 x 2 matrix, not the shape it promises\n$"},
    {"OneColumn", {kTake, {fake::kCreateResult, 1, 6, 1}, kDouble, kZero}, false, Failure::kMisbehaved,
     "^FFT returned a 6 x 1 matrix, not the shape it promises\n$"},
    {"NoResult", {kZero}, false, Failure::kMisbehaved, "^FFT returned a 0 x 0 matrix, not the shape it promises\n$"},
    {"OverflowFromFiniteInput", {kTake, kRows3, kDouble, kZero}, true, Failure::kNotTheAnswer,
     "^FFT of length 4 overflowed: finite input of magnitude up to 1e\\+308 gave inf or nan"},
};

class KelhostCallStage : public ::testing::TestWithParam<CallRow> {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_controls_open(FAKE_MODULE_PATH, &fake_), "");
  }
  void TearDown() override {
    fake_controls_close(&fake_);
  }
  FakeControls fake_;
};

TEST_P(KelhostCallStage, JudgesWhatTheModuleReturns) {
  const CallRow &row = GetParam();
  fake::Config config;
  config.kelifft_names = true;
  fake_.configure(&config);
  fake_.script(row.script.data(), static_cast<int>(row.script.size()));

  kelhost::Options options;
  options.command = kelhost::Command::kFft;
  options.module = FAKE_MODULE_PATH;
  kelhost::Request request;
  request.function = "FFT";
  request.count = 4;
  request.argument.rows = 4;
  request.argument.cols = 1;
  request.argument.values =
      row.huge_input ? std::vector<double>{1e308, 1e308, 1, 1} : std::vector<double>{1, 2, 3, 4};
  refhost::Matrix result;
  kelhost::Notes notes;
  EXPECT_EQ(kelhost::call_module(options, request, &result, &notes), row.failure);
  std::string said;
  for (const std::string &line : notes) said += line + "\n";
  EXPECT_TRUE(matches(said, row.notes_pattern)) << "notes: " << said << "\npattern: " << row.notes_pattern;
  if (row.failure == Failure::kNone) {
    EXPECT_EQ(result.values, (std::vector<double>{2, 4, 6, 8, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, KelhostCallStage, ::testing::ValuesIn(kCallRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// Output into a pipe whose reader has gone (`kelhost fft big.txt | head -1`
// once head has its line) is output that cannot be written: exit 1 and one
// sentence, as --help promises, not a death by SIGPIPE that a shell reports
// as 141 and a script may miss.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/kelhost/run_kelhost.h"

namespace {

using namespace kelhosttest;

// Runs kelhost with its standard output on a pipe whose read end is already
// closed, with SIGPIPE at its default as a shell leaves it.
Outcome run_into_closed_pipe(const std::vector<std::string> &args, const std::string &input) {
  Outcome run;
  const std::string dir = make_temp_dir();
  const std::string in_path = dir + "/stdin";
  const std::string err_path = dir + "/stderr";
  write_file(in_path, input);
  int ends[2];
  // The read end is closed before the child starts, so kelhost's first write to standard output
  // meets a pipe with no reader.
  if (::pipe(ends) != 0) {
    run.err = std::string("no pipe: ") + std::strerror(errno);
    return run;
  }
  ::close(ends[0]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from a file and standard error goes to one, so only descriptor 1, the
  // pipe's write end, is the pipe.
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // SIGPIPE is reset to its default in the child whatever the test runner set. A kelhost that does
  // not handle it then dies with 141 rather than passing because the runner ignored the signal.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words = emulator_prefix();
  // A non-empty prefix puts the emulator's name first, which posix_spawnp looks up on PATH;
  // otherwise argv[0] is KELHOST_PATH itself, spawned as given.
  const bool emulated = !words.empty();
  words.push_back(KELHOST_PATH);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = child_environment();
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = emulated ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                          : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  // The parent's write end was closed just above, on both the success and failure paths, so the
  // child holds the only copy.
  if (rc != 0) {
    run.err = std::string("cannot start kelhost: ") + std::strerror(rc);
    return run;
  }
  int status = 0;
  // Only an interruption by a signal makes waitpid be called again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is reported as a shell reports it, 128 plus the signal, so SIGPIPE (13)
  // shows as 141.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = read_file(err_path);
  return run;
}

struct PipeCase {
  const char *name;
  std::vector<std::string> args;
  std::string input;
};

void PrintTo(const PipeCase &c, std::ostream *os) { *os << c.name; }

class KelhostClosedPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(KelhostClosedPipe, ExitsWithOneAndASentence) {
  const PipeCase &c = GetParam();
  const Outcome run = run_into_closed_pipe(c.args, c.input);
  EXPECT_EQ(run.exit_code, 1) << "128 + 13 is death by SIGPIPE; " << run.err;
  EXPECT_EQ(run.err, "kelhost: cannot write the output: Broken pipe\n");
}

// 100000 lines of one or two digits, about 241 KB of input, whose spectrum prints 50001 rows.
std::string many_values() {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += std::to_string(i % 17) + "\n";
  return text;
}

// Info, help and version write to standard output without reading input, so each must report the
// closed pipe in the same sentence.
INSTANTIATE_TEST_SUITE_P(Rows, KelhostClosedPipe,
                         ::testing::Values(PipeCase{"Fft", {"fft"}, "1\n2\n3\n4\n"},
                                           PipeCase{"FftOfMoreThanAPipeHolds", {"fft", "--rate", "8000"}, many_values()},
                                           PipeCase{"Ifft", {"ifft"}, "1 0\n2 0\n"},
                                           PipeCase{"Info", {"info"}, ""},
                                           PipeCase{"Help", {"--help"}, ""},
                                           PipeCase{"Version", {"--version"}, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// Running the built kelhost as a user does: a separate process, its standard
// input from a file, its standard output and error captured in files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace kelhosttest {

struct Outcome {
  int exit_code = -1;  // 128 + signal when the process was killed
  std::string out;
  std::string err;
};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh folder of its own under the test's temporary folder.
inline std::string make_temp_dir() {
  std::string pattern = ::testing::TempDir() + "kelhost_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// The environment kelhost runs in: this one, with sanitizer exit codes that
// no kelhost exit code can be taken for, and with the entries of overrides
// ("NAME=value") in place of this one's.
inline std::vector<std::string> child_environment(const std::vector<std::string> &overrides = {}) {
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=exitcode=86";
  std::string ubsan = "UBSAN_OPTIONS=halt_on_error=1:exitcode=87";
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      asan = entry + ":exitcode=86";
    } else if (entry.rfind("UBSAN_OPTIONS=", 0) == 0) {
      ubsan = entry + ":halt_on_error=1:exitcode=87";
    } else {
      bool overridden = false;
      for (const std::string &o : overrides)
        overridden = overridden || entry.substr(0, entry.find('=') + 1) == o.substr(0, o.find('=') + 1);
      if (!overridden) env.push_back(entry);
    }
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  env.push_back(asan);
  env.push_back(ubsan);
  return env;
}

// The command that runs a program built for this target: empty when it runs
// as it is, otherwise the emulator and its options (KELHOST_EMULATOR, set by
// the build from CMAKE_CROSSCOMPILING_EMULATOR, split at blanks). The child
// runs the way CTest runs this test, whether or not the kernel could run it.
inline std::vector<std::string> emulator_prefix() {
  std::vector<std::string> words;
#ifdef KELHOST_EMULATOR
  std::istringstream command(KELHOST_EMULATOR);
  for (std::string word; command >> word;) words.push_back(word);
#endif
  return words;
}

// Runs program with args; standard input is stdin_text, or /dev/null when
// there is none. stdout_path, when given, receives standard output instead
// of Outcome::out (for outputs that a later run reads as its input).
// env_overrides change the child's environment only.
inline Outcome run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::optional<std::string> &stdin_text = std::nullopt,
                       const std::string &stdout_path = "",
                       const std::vector<std::string> &env_overrides = {}) {
  Outcome run;
  const std::string dir = make_temp_dir();
  if (dir.empty()) {
    run.err = "cannot make a temporary folder";
    return run;
  }
  const std::string in_path = stdin_text ? dir + "/stdin" : "/dev/null";
  if (stdin_text) write_file(in_path, *stdin_text);
  const std::string out_path = stdout_path.empty() ? dir + "/stdout" : stdout_path;
  const std::string err_path = dir + "/stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> words = emulator_prefix();
  const bool emulated = !words.empty();
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = child_environment(env_overrides);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // An emulator named without a folder is looked up on PATH; the program
  // itself is always given by its path.
  const int rc = emulated
                     ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                     : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (stdout_path.empty()) run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

}  // namespace kelhosttest

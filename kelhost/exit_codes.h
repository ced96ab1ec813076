// How a run of kelhost ends, and the exit status that tells a script so.
// This table is the one place a failure meets its code: the help's "Exit
// status" list is made from it, and docs/kelhost.md's table says the same
// words (a test holds both to it). Several kinds may share a code; each has
// its own line.
#pragma once

#include <string>
#include <string_view>

namespace kelhost {

enum class Failure {
  kNone,            // success
  kCommandLine,     // the command line cannot be used
  kInput,           // the input cannot be read, or is not what the command reads
  kOutput,          // the output cannot be written
  kModuleUnusable,  // the module cannot be found or loaded, or lacks the function
  kModuleStatus,    // the module's function returned a failing status
  kNotTheAnswer,    // status 0, but the result is provably not the answer
  kMisbehaved,      // status 0, but the module broke the host's rules
  kHost,            // kelhost itself could not go on (out of memory, a call it could not make)
};

struct ExitRow {
  Failure failure;
  int code;
  std::string_view meaning;  // one sentence, without a final period
};

inline constexpr ExitRow kExitTable[] = {
    {Failure::kNone, 0, "success"},
    {Failure::kCommandLine, 1, "a command line that cannot be used"},
    {Failure::kInput, 1,
     "input that cannot be read or is not what the command reads (a table without --column, a single value, "
     "a number that is not one, audio that libsndfile refuses, a transform longer than the module takes)"},
    {Failure::kOutput, 1,
     "output that cannot be written: a picture, or standard output (a pipe whose reader has gone, a full disk)"},
    {Failure::kModuleUnusable, 2, "the module cannot be found or loaded, or lacks the function"},
    {Failure::kModuleStatus, 3, "the module's function failed; its status is shown in words"},
    {Failure::kNotTheAnswer, 4,
     "the module returned status 0, but its result is not the answer: values that overflowed (inf or nan "
     "from finite input), a signal of another length than the spectrum was made from, or a magnitude, "
     "amplitude or power column beyond the largest double (--db prints it)"},
    {Failure::kMisbehaved, 4,
     "the module returned status 0, but it broke the host's rules (a scratch block it did not release, a "
     "result of another shape than it promises), so its result cannot be trusted"},
    {Failure::kHost, 5,
     "kelhost itself could not go on: out of memory, or the host could not make the call"},
};

// The exit status of a run that ended with failure.
constexpr int exit_code(Failure failure) {
  for (const ExitRow &row : kExitTable)
    if (row.failure == failure) return row.code;
  return -1;  // not reached: every kind has its row
}

// The help's list, "Exit status:" and then a line for each row of the
// table: the code, two blanks and the meaning, wrapped to 78 columns under
// itself.
std::string exit_status_help();

}  // namespace kelhost

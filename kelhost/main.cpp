// kelhost: the command-line host. It loads the kelifft module the way an
// interpreter does (through the reference host: dlopen, mcn_main, the
// registration tables, the entry table), hands "FFT" or "IFFT" the numbers
// of a file and prints the result.
//
// A transform runs in three stages, each in a file of its own: read
// (transform_read.h), call (transform_call.h), render (transform_render.h).
// Every stage says how it ended as a Failure and leaves its sentences in
// Notes; only here do they reach standard error, the output standard output,
// and the failure its exit status (exit_codes.h).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "kelhost/exit_codes.h"
#include "kelhost/info_command.h"
#include "kelhost/notes.h"
#include "kelhost/options.h"
#include "kelhost/transform_call.h"
#include "kelhost/transform_read.h"
#include "kelhost/transform_render.h"

#ifndef KELHOST_VERSION
#define KELHOST_VERSION "unknown"
#endif

namespace kelhost {
namespace {

// Writes all of text to standard output; false with errno set otherwise.
bool write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

Failure run_transform(const Options &options, std::string *out, Notes *notes) {
  Request request;
  if (const Failure failure = read_request(options, &request, notes); failure != Failure::kNone) return failure;
  refhost::Matrix result;
  if (const Failure failure = call_module(options, request, &result, notes); failure != Failure::kNone)
    return failure;
  return render_result(options, request, result, out, notes);
}

// The whole run but its writing: *out is what standard output is to show.
Failure run(int argc, const char *const *argv, std::string *out, Notes *notes) {
  Options options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) {
    notes->push_back(error);  // already printable, with a line that says where help is
    return Failure::kCommandLine;
  }
  switch (options.command) {
    case Command::kHelp:
      *out = options.help;
      return Failure::kNone;
    case Command::kVersion:
      *out = "kelhost " KELHOST_VERSION "\n";
      return Failure::kNone;
    case Command::kInfo:
      return describe_module(options, out, notes);
    case Command::kFft:
    case Command::kIfft:
      return run_transform(options, out, notes);
  }
  return Failure::kCommandLine;
}

}  // namespace
}  // namespace kelhost

int main(int argc, char **argv) {
  using namespace kelhost;
  // Output into a closed pipe is output that cannot be written: write
  // fails with EPIPE and kelhost says so instead of dying unheard.
  ::signal(SIGPIPE, SIG_IGN);
  Notes notes;
  std::string out;
  Failure failure = Failure::kNone;
  try {
    failure = run(argc, argv, &out, &notes);
  } catch (const std::bad_alloc &) {
    note(&notes, "out of memory: the input is too large for this machine");
    failure = Failure::kHost;
  } catch (const std::exception &e) {
    note(&notes, e.what());
    failure = Failure::kHost;
  }
  for (const std::string &line : notes) std::fprintf(stderr, "kelhost: %s\n", line.c_str());
  if (failure == Failure::kNone && !write_all(out)) {
    std::fprintf(stderr, "kelhost: cannot write the output: %s\n", std::strerror(errno));
    failure = Failure::kOutput;
  }
  return exit_code(failure);
}

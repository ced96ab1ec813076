// kelhost: the command-line host. It loads the kelifft module the way an
// interpreter does (through the reference host: dlopen, mcn_main, the
// registration tables, the entry table), hands "FFT" or "IFFT" the numbers
// of a file and prints the result.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/module_path.h"
#include "kelhost/options.h"
#include "kelhost/print_matrix.h"
#include "kelhost/read_input.h"
#include "kelhost/read_numbers.h"
#include "kelhost/spectrum_rows.h"
#include "refhost/refhost.h"

#ifndef KELHOST_VERSION
#define KELHOST_VERSION "unknown"
#endif

namespace kelhost {
namespace {

// One line on standard error.
void say(const std::string &text) { std::fprintf(stderr, "kelhost: %s\n", text.c_str()); }

// Says text and gives back the exit code it ends the program with.
int complain(int code, const std::string &text) {
  say(text);
  return code;
}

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

int print_and_exit(const std::string &text) {
  if (!write_all(text))
    return complain(kExitUsage, std::string("cannot write the output: ") + std::strerror(errno));
  return kExitOk;
}

// Loads the module into host; on failure says why and returns nonzero.
int open_module(const Options &options, refhost::Host &host, std::string *path) {
  std::string error;
  if (!choose_module(options.module, path, &error)) return complain(kExitModule, error);
  if (options.trace) host.trace = stderr;
  if (refhost::host_open(host, *path, &error) != 0)
    return complain(kExitModule, "cannot load the module: " + error);
  return kExitOk;
}

int run_info(const Options &options) {
  refhost::Host host;
  std::string path;
  if (const int code = open_module(options, host, &path); code != kExitOk) return code;
  const refhost::ModuleInfo &info = host.info;

  std::string out;
  auto line = [&out](std::string_view label, const std::string &value) {
    out.append(label).append(value).append("\n");
  };
  char magic[16];
  std::snprintf(magic, sizeof magic, "0x%08X", KELI_MAGIC);
  line("module          ", path);
  line("key text        ", std::string(KELI_KEY_TEXT) + " (checked), magic word " + magic);
  line("short release   ", info.short_release);
  line("full release    ", info.full_release);
  line("build date      ", info.build_date);
  line("version text    ", info.version_text);
  std::string notice = info.notice;
  for (std::size_t at = notice.find('\n'); at != std::string::npos; at = notice.find('\n', at + 17))
    notice.replace(at, 1, "\n                ");
  line("notice          ", notice);
  line("module name     ", "\"" + info.module_name + "\"");
  line("functions       ", std::to_string(info.functions.size()));
  for (const refhost::FunctionInfo &f : info.functions) {
    std::string name = f.name;
    if (name.size() < 14) name.resize(14, ' ');
    line("  ", name + std::to_string(f.arguments) + (f.arguments == 1 ? " argument, " : " arguments, ") +
                   std::to_string(f.results) + (f.results == 1 ? " result" : " results"));
  }
  return print_and_exit(out);
}

bool has_function(const refhost::Host &host, const std::string &name) {
  for (const refhost::FunctionInfo &f : host.info.functions)
    if (f.name == name) return true;
  return false;
}

// Calls function on argument; on success *result holds its matrix. Says what
// went wrong otherwise, with every message the module raised.
int call_module(refhost::Host &host, const std::string &function, const refhost::Matrix &argument,
                refhost::Matrix *result) {
  if (!has_function(host, function))
    return complain(kExitModule, "the module registers no function named " + function);
  std::string error;
  int32_t status = 0;
  if (refhost::host_call(host, function, argument, result, &status, &error) != 0)
    return complain(kExitStatus, "cannot call " + function + ": " + error);

  for (const refhost::Message &m : host.messages)
    say("the module reported: " + refhost::describe_message(m.code_a, m.code_b));
  if (status != KELI_STATUS_OK) {
    return complain(kExitStatus,
                    refhost::describe_status(function, status) + " (status " + std::to_string(status) + ")");
  }
  // A module that broke the host's rules may have written a wrong answer.
  if (!host.faults_seen.empty()) {
    for (const std::string &fault : host.faults_seen) say("the module misbehaved: " + fault);
    return complain(kExitStatus, function + " returned status 0, but its result cannot be trusted");
  }
  return kExitOk;
}

int run_transform(const Options &options) {
  const bool fft = options.command == Command::kFft;
  const std::string function = fft ? "FFT" : "IFFT";
  const std::string name = input_name(options.file);

  std::string text;
  std::string error;
  if (!read_input(options.file, &text, &error)) return complain(kExitUsage, error);
  std::vector<double> values;
  ReadRules rules;
  if (!fft) {
    rules.header = "re,im";  // fft's csv output reads back
    rules.per_line = 2;
    rules.per_line_what = "the real and the imaginary part of one coefficient";
  }
  ReadError where;
  if (!read_numbers(text, &values, &where, rules)) {
    return complain(kExitUsage, name + ":" + std::to_string(where.line) + ":" +
                                    std::to_string(where.column) + ": " + where.message);
  }
  text = std::string();  // the numbers are all that is needed from here on
  if (values.empty()) return complain(kExitUsage, name + ": the input holds no numbers");
  const std::size_t count = values.size();
  const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) * (fft ? 1 : 2);
  if (count > limit) {
    return complain(kExitUsage, name + ": " + std::to_string(count) + " values are more than " +
                                    function + " takes (" + std::to_string(limit) + ")");
  }

  refhost::Host host;
  std::string path;
  if (const int code = open_module(options, host, &path); code != kExitOk) return code;

  refhost::Matrix argument;
  if (fft) {
    const auto n = static_cast<int32_t>(count);
    argument.rows = options.row ? 1 : n;
    argument.cols = options.row ? n : 1;
  } else {
    argument.rows = static_cast<int32_t>(count / 2);
    argument.cols = 2;
  }
  argument.values = std::move(values);
  refhost::Matrix result;
  if (const int code = call_module(host, function, argument, &result); code != kExitOk) return code;

  const int32_t want_cols = fft ? 2 : 1;
  const bool shape_ok = result.cols == want_cols && result.rows >= 1 &&
                        (!fft || static_cast<std::size_t>(result.rows) == count / 2 + 1) &&
                        result.values.size() == static_cast<std::size_t>(result.rows) * want_cols;
  if (!shape_ok) {
    return complain(kExitStatus, function + " returned a " + std::to_string(result.rows) + " x " +
                                     std::to_string(result.cols) + " matrix, not the shape it promises");
  }

  static constexpr std::string_view kSpectrumColumns[] = {"re", "im"};
  static constexpr std::string_view kSignalColumns[] = {"y"};
  std::string out;
  if (fft && options.has_rate) {
    const std::vector<double> rows = spectrum_rows(result.values, count, options.rate);
    print_matrix(options.format, kRateColumns, rows, &out);
  } else {
    print_matrix(options.format, fft ? std::span<const std::string_view>(kSpectrumColumns)
                                     : std::span<const std::string_view>(kSignalColumns),
                 result.values, &out);
  }
  return print_and_exit(out);
}

}  // namespace
}  // namespace kelhost

int main(int argc, char **argv) {
  using namespace kelhost;
  Options options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kelhost: %s\nTry \"kelhost --help\".\n", error.c_str());
    return kExitUsage;
  }
  try {
    switch (options.command) {
      case Command::kHelp:
        return print_and_exit(help_text());
      case Command::kVersion:
        return print_and_exit("kelhost " KELHOST_VERSION "\n");
      case Command::kInfo:
        return run_info(options);
      case Command::kFft:
      case Command::kIfft:
        return run_transform(options);
    }
  } catch (const std::bad_alloc &) {
    return complain(kExitUsage, "out of memory: the input is too large for this machine");
  } catch (const std::exception &e) {
    return complain(kExitUsage, e.what());
  }
  return kExitUsage;
}

// kelhost: the command-line host. It loads the kelifft module the way an
// interpreter does (through the reference host: dlopen, mcn_main, the
// registration tables, the entry table), hands "FFT" or "IFFT" the numbers
// of a file and prints the result.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostcore/length_limit.h"
#include "hostcore/messages.h"
#include "kelhost/module_path.h"
#include "kelhost/options.h"
#include "kelhost/plot.h"
#include "kelhost/print_matrix.h"
#include "kelhost/read_input.h"
#include "kelhost/read_signal.h"
#include "kelhost/safe_text.h"
#include "kelhost/spectrum_rows.h"
#include "kelhost/window.h"
#include "refhost/refhost.h"

#ifndef KELHOST_VERSION
#define KELHOST_VERSION "unknown"
#endif

namespace kelhost {
namespace {

// One line on standard error. It often quotes a name the user gave, whose
// control characters would reach the terminal: they are written out.
void say(const std::string &text) { std::fprintf(stderr, "kelhost: %s\n", printable(text).c_str()); }

// Several lines on standard error, each already printable.
void say_lines(const std::string &lines) { std::fprintf(stderr, "kelhost: %s\n", lines.c_str()); }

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
  if (!choose_module(options.module, path, &error)) {
    say_lines(error);
    return kExitModule;
  }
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
    say("the module reported: " + hostcore::describe_message(m.code_a, m.code_b));
  if (status != KELI_STATUS_OK) {
    return complain(kExitStatus,
                    hostcore::describe_status(function, status) + " (status " + std::to_string(status) + ")");
  }
  // A module that broke the host's rules may have written a wrong answer.
  if (!host.faults_seen.empty()) {
    for (const std::string &fault : host.faults_seen) say("the module misbehaved: " + fault);
    return complain(kExitStatus, function + " returned status 0, but its result cannot be trusted");
  }
  return kExitOk;
}

bool all_finite(std::span<const double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

double largest_magnitude(std::span<const double> values) {
  double largest = 0.0;
  for (const double v : values) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

// Finite input, non-finite result: the module's arithmetic overflowed.
int overflowed(const std::string &function, std::span<const double> argument, std::size_t n) {
  return complain(kExitResult, hostcore::overflow_sentence(function, largest_magnitude(argument), n));
}

int run_transform(const Options &options) {
  const bool fft = options.command == Command::kFft;
  const std::string function = fft ? "FFT" : "IFFT";
  const std::string name = input_name(options.file);

  std::string bytes;
  std::string error;
  if (!read_input(options.file, &bytes, &error)) return complain(kExitUsage, error);
  Signal signal;
  std::vector<double> values;
  std::size_t length = 0;  // ifft: the signal's length when known
  const int read = fft ? read_signal(options, name, bytes, &signal, &error)
                       : read_spectrum(options, name, bytes, &values, &length, &error);
  if (read != kExitOk) return complain(read, error);
  if (!signal.warning.empty()) say(name + " " + signal.warning);
  if (fft) values = std::move(signal.values);
  bytes = std::string();
  if (values.empty()) return complain(kExitUsage, name + ": the input holds no numbers");
  const std::size_t count = values.size();
  if (fft && count < 2) return complain(kExitUsage, name + ": FFT needs at least 2 values; the input holds 1");
  const std::size_t coefficients = fft ? 0 : count / 2;
  const std::size_t transform_length = fft ? count : hostcore::ifft_length(coefficients, values.back());
  if (const std::string refusal = hostcore::length_refusal(transform_length, coefficients); !refusal.empty())
    return complain(kExitUsage, name + ": " + refusal);

  double window_sum = 0.0;
  if (fft && options.window != Window::kRect) window_sum = apply_window(options.window, values);
  const bool finite_input = all_finite(values);

  refhost::Host host;
  host.poison = false;  // fills for tests that watch the module; kelhost trusts the module's status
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
  const std::size_t n = fft ? count : result.values.size();
  if (!fft && length != 0 && length != n)
    return complain(kExitResult, hostcore::length_mismatch(length, n, count / 2));
  if (finite_input && !all_finite(result.values)) return overflowed(function, argument.values, n);

  const bool rows_wanted = fft && (options.has_rate || signal.file_rate > 0.0 || options.scale_given ||
                                   options.db || !options.plot.empty());
  std::string out;
  if (rows_wanted) {
    RowRules rules;
    rules.has_rate = options.has_rate || signal.file_rate > 0.0;
    rules.rate = options.has_rate ? options.rate : signal.file_rate;
    rules.scale = options.scale;
    rules.db = options.db;
    rules.window_sum = window_sum;
    const std::vector<std::string_view> names = row_names(rules);
    std::string beyond;
    const std::vector<double> rows = spectrum_rows(result.values, count, rules, &beyond);
    if (!beyond.empty()) return complain(kExitResult, beyond);
    if (!options.plot.empty()) {
      std::vector<double> x, y;
      for (std::size_t k = 0; k < rows.size() / 5; ++k) {
        x.push_back(rows[5 * k]);
        y.push_back(rows[5 * k + 3]);
      }
      PlotLabels labels;
      labels.x = rules.has_rate ? "frequency (Hz)" : "row k (frequency k/n of the sample rate)";
      labels.y = std::string(names[3]);
      if (labels.y.ends_with("_db")) labels.y = labels.y.substr(0, labels.y.size() - 3) + " (dB)";
      labels.title = name + (options.channel != 0 ? ", channel " + std::to_string(options.channel) : "") +
                     ", n = " + std::to_string(count) +
                     (options.window != Window::kRect ? ", " + std::string(window_name(options.window)) + " window"
                                                      : std::string());
      if (!draw_plot(options.plot, x, y, labels, &error)) return complain(kExitUsage, error);
    }
    print_matrix(options.format, names, rows, &out, count);
  } else {
    static constexpr std::string_view kSpectrumColumns[] = {"re", "im"};
    static constexpr std::string_view kSignalColumns[] = {"y"};
    print_matrix(options.format, fft ? std::span<const std::string_view>(kSpectrumColumns)
                                     : std::span<const std::string_view>(kSignalColumns),
                 result.values, &out, fft ? count : 0);
  }
  return print_and_exit(out);
}

}  // namespace
}  // namespace kelhost

int main(int argc, char **argv) {
  using namespace kelhost;
  // Output into a closed pipe is output that cannot be written: write
  // fails with EPIPE and kelhost says so (exit 1) instead of dying unheard.
  ::signal(SIGPIPE, SIG_IGN);
  Options options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kelhost: %s\n", error.c_str());
    return kExitUsage;
  }
  try {
    switch (options.command) {
      case Command::kHelp:
        return print_and_exit(options.help);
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

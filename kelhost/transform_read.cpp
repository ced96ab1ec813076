/*
 * Turns options.file into the Request the call stage hands the module. It reads the bytes and
 * parses them as a signal (fft) or a half spectrum (ifft). It refuses an input that holds no
 * numbers, holds one value for fft, or is longer than the module takes. It then windows fft's
 * signal and shapes the argument matrix. Every refusal goes through refuse, so it carries one
 * sentence in *notes and returns kInput.
 */
#include "kelhost/transform_read.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "hostcore/length_limit.h"
#include "kelhost/read_input.h"
#include "kelhost/read_signal.h"
#include "kelhost/window.h"

namespace kelhost {

namespace {

Failure refuse(Notes *notes, const std::string &sentence) {
  note(notes, sentence);
  return Failure::kInput;
}

}  // namespace

Failure read_request(const Options &options, Request *request, Notes *notes) {
  Request &r = *request;
  // Resetting first means nothing from an earlier read survives into this request, including on a
  // refusal partway through.
  r = Request{};
  r.fft = options.command == Command::kFft;
  r.function = r.fft ? "FFT" : "IFFT";
  r.name = input_name(options.file);

  std::string bytes;
  std::string error;
  if (!read_input(options.file, &bytes, &error)) return refuse(notes, error);
  std::vector<double> values;
  if (r.fft) {
    Signal signal;
    if (read_signal(options, r.name, bytes, &signal, &error) != Failure::kNone) return refuse(notes, error);
    if (!signal.warning.empty()) note(notes, r.name + " " + signal.warning);
    values = std::move(signal.values);
    r.file_rate = signal.file_rate;
  } else if (read_spectrum(options, r.name, bytes, &values, &r.length, &error) != Failure::kNone) {
    return refuse(notes, error);
  }
  bytes = std::string();  // the numbers are all that is needed from here on

  if (values.empty()) return refuse(notes, r.name + ": the input holds no numbers");
  r.count = values.size();
  if (r.fft && r.count < 2) return refuse(notes, r.name + ": FFT needs at least 2 values; the input holds 1");
  // ifft's values come in (re, im) pairs, one pair per row, so 10 values make 5 rows; the length
  // check runs here, before the module is ever loaded.
  const std::size_t rows = r.fft ? 0 : r.count / 2;
  const std::size_t transform_length = r.fft ? r.count : hostcore::ifft_length(rows, values.back());
  if (const std::string refusal = hostcore::length_refusal(transform_length, rows); !refusal.empty())
    return refuse(notes, r.name + ": " + refusal);

  // finite_input is taken after windowing, so it describes the very values handed to the module.
  if (r.fft && options.window != Window::kRect) r.window_sum = apply_window(options.window, values);
  r.finite_input = all_finite(values);

  if (r.fft) {
    const auto n = static_cast<int32_t>(r.count);
    // fft's argument is one column unless --row asks for one row: 8 values give 8 x 1, or 1 x 8.
    r.argument.rows = options.row ? 1 : n;
    r.argument.cols = options.row ? n : 1;
  } else {
    r.argument.rows = static_cast<int32_t>(rows);
    r.argument.cols = 2;
  }
  r.argument.values = std::move(values);
  return Failure::kNone;
}

}  // namespace kelhost

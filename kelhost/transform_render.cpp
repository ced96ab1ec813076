/*
 * Turns the module's result into standard output and, with --plot, a picture. ifft, and fft with
 * no rate, scale, decibels or plot, print the result as it came, in columns re/im or y. Otherwise
 * RowRules gathered from options and request drive spectrum_rows, which derives five-column rows.
 * Those rows are optionally drawn (magnitude against the first column) and then printed. The rate
 * is --rate, else the audio file's sample rate.
 */
#include "kelhost/transform_render.h"

#include <span>
#include <string_view>
#include <vector>

#include "kelhost/plot.h"
#include "kelhost/print_matrix.h"
#include "kelhost/spectrum_rows.h"
#include "kelhost/window.h"

namespace kelhost {

namespace {

// The magnitude column against the first (frequency or row number), drawn
// into options.plot.
Failure draw(const Options &options, const Request &request, const RowRules &rules,
             const std::vector<std::string_view> &names, const std::vector<double> &rows, Notes *notes) {
  // rows is flat, five values per row, with x in column 0 and magnitude in column 3: 15 values
  // give the points (rows[0], rows[3]), (rows[5], rows[8]) and (rows[10], rows[13]).
  std::vector<double> x, y;
  for (std::size_t k = 0; k < rows.size() / 5; ++k) {
    x.push_back(rows[5 * k]);
    y.push_back(rows[5 * k + 3]);
  }
  PlotLabels labels;
  labels.x = rules.has_rate ? "frequency (Hz)" : "row k (frequency k/n of the sample rate)";
  labels.y = std::string(names[3]);
  // A decibel column's name loses its "_db" suffix for the axis, so "x_db" becomes "x (dB)".
  if (labels.y.ends_with("_db")) labels.y = labels.y.substr(0, labels.y.size() - 3) + " (dB)";
  labels.title = request.name + (options.channel != 0 ? ", channel " + std::to_string(options.channel) : "") +
                 ", n = " + std::to_string(request.count) +
                 (options.window != Window::kRect ? ", " + std::string(window_name(options.window)) + " window"
                                                  : std::string());
  std::string error;
  if (!draw_plot(options.plot, x, y, labels, &error)) {
    note(notes, error);
    return Failure::kOutput;
  }
  return Failure::kNone;
}

}  // namespace

Failure render_result(const Options &options, const Request &request, const refhost::Matrix &result,
                      std::string *out, Notes *notes) {
  const bool has_rate = options.has_rate || request.file_rate > 0.0;
  // ifft never gets derived columns, whatever options are given.
  const bool rows_wanted = request.fft && (has_rate || options.scale_given || options.db || !options.plot.empty());
  if (!rows_wanted) {
    static constexpr std::string_view kSpectrumColumns[] = {"re", "im"};
    static constexpr std::string_view kSignalColumns[] = {"y"};
    print_matrix(options.format,
                 request.fft ? std::span<const std::string_view>(kSpectrumColumns)
                             : std::span<const std::string_view>(kSignalColumns),
                 result.values, out, request.fft ? request.count : 0);
    return Failure::kNone;
  }

  RowRules rules;
  rules.has_rate = has_rate;
  // --rate takes precedence over an audio file's own rate.
  rules.rate = options.has_rate ? options.rate : request.file_rate;
  rules.scale = options.scale;
  rules.db = options.db;
  rules.window_sum = request.window_sum;
  const std::vector<std::string_view> names = row_names(rules);
  std::string beyond;
  const std::vector<double> rows = spectrum_rows(result.values, request.count, rules, &beyond);
  // Returning before plotting or printing leaves *out as it was.
  if (!beyond.empty()) {
    note(notes, beyond);
    return Failure::kNotTheAnswer;
  }
  // The picture is drawn before anything is appended, so a drawing failure also leaves *out
  // untouched.
  if (!options.plot.empty()) {
    if (const Failure failure = draw(options, request, rules, names, rows, notes); failure != Failure::kNone)
      return failure;
  }
  print_matrix(options.format, names, rows, out, request.count);
  return Failure::kNone;
}

}  // namespace kelhost

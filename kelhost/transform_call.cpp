/*
 * Opens the module that options choose through a refhost host, checks that it registers the
 * requested function, calls it, and judges the answer in a fixed order: call failure, the module's
 * messages, its status, faults the host recorded, the result's shape, ifft's length, then
 * overflow. Each refusal adds one sentence to notes and returns its Failure kind. kNone comes back
 * only when every check passes. has_function reads host.info, so open_module has to succeed first.
 */
#include "kelhost/transform_call.h"

#include <cmath>
#include <span>

#include "hostcore/messages.h"
#include "kelhost/module_path.h"

namespace kelhost {

namespace {

// Adds the sentence to notes and hands the failure back, so each refusal reads as one return
// statement.
Failure fail(Failure failure, Notes *notes, const std::string &sentence) {
  note(notes, sentence);
  return failure;
}

bool has_function(const refhost::Host &host, const std::string &name) {
  for (const refhost::FunctionInfo &f : host.info.functions)
    if (f.name == name) return true;
  return false;
}

// Starts from 0, so an empty span gives 0. fmax returns its other operand when one is NaN, so NaN
// values are passed over.
double largest_magnitude(std::span<const double> values) {
  double largest = 0.0;
  for (const double v : values) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

// Whether result has the shape the function promises: fft n/2 + 1 rows of
// re and im, ifft one column of at least one value.
bool promised_shape(const Request &request, const refhost::Matrix &result) {
  // For fft with count 8, the result must be 5 x 2 with 10 values. For ifft, any number of rows of
  // one column is accepted.
  const int32_t cols = request.fft ? 2 : 1;
  return result.cols == cols && result.rows >= 1 &&
         (!request.fft || static_cast<std::size_t>(result.rows) == request.count / 2 + 1) &&
         result.values.size() == static_cast<std::size_t>(result.rows) * static_cast<std::size_t>(cols);
}

}  // namespace

Failure open_module(const Options &options, refhost::Host &host, std::string *path, Notes *notes) {
  std::string error;
  if (!choose_module(options.module, path, &error)) {
    notes->push_back(error);  // already printable, one path a line
    return Failure::kModuleUnusable;
  }
  if (options.trace) host.trace = stderr;
  if (refhost::host_open(host, *path, &error) != 0)
    return fail(Failure::kModuleUnusable, notes, "cannot load the module: " + error);
  return Failure::kNone;
}

Failure call_module(const Options &options, const Request &request, refhost::Matrix *result, Notes *notes) {
  refhost::Host host;
  host.poison = false;  // fills for tests that watch the module; kelhost trusts the module's status
  std::string path;
  if (const Failure failure = open_module(options, host, &path, notes); failure != Failure::kNone) return failure;
  const std::string &function = request.function;
  if (!has_function(host, function))
    return fail(Failure::kModuleUnusable, notes, "the module registers no function named " + function);

  std::string error;
  int32_t status = 0;
  if (refhost::host_call(host, function, request.argument, result, &status, &error) != 0)
    return fail(Failure::kHost, notes, "cannot call " + function + ": " + error);
  // Messages are noted before the status is checked, so they still reach notes when the status
  // then fails.
  for (const refhost::Message &m : host.messages)
    note(notes, "the module reported: " + hostcore::describe_message(m.code_a, m.code_b));
  if (status != KELI_STATUS_OK) {
    return fail(Failure::kModuleStatus, notes,
                hostcore::describe_status(function, status) + " (status " + std::to_string(status) + ")");
  }
  // A module that broke the host's rules may have written a wrong answer.
  if (!host.faults_seen.empty()) {
    for (const std::string &fault : host.faults_seen) note(notes, "the module misbehaved: " + fault);
    return fail(Failure::kMisbehaved, notes, function + " returned status 0, but its result cannot be trusted");
  }
  if (!promised_shape(request, *result)) {
    return fail(Failure::kMisbehaved, notes,
                function + " returned a " + std::to_string(result->rows) + " x " + std::to_string(result->cols) +
                    " matrix, not the shape it promises");
  }

  // For ifft, n is the number of values returned. Example: --length 16 with 14 values returned
  // gives kNotTheAnswer.
  const std::size_t n = request.fft ? request.count : result->values.size();
  if (!request.fft && request.length != 0 && request.length != n)
    return fail(Failure::kNotTheAnswer, notes, hostcore::length_mismatch(request.length, n, request.count / 2));
  // Finite input, non-finite result: the module's arithmetic overflowed.
  if (request.finite_input && !all_finite(result->values)) {
    return fail(Failure::kNotTheAnswer, notes,
                hostcore::overflow_sentence(function, largest_magnitude(request.argument.values), n));
  }
  return Failure::kNone;
}

}  // namespace kelhost

// The last of a transform's three stages (read, call, render): the module's
// result as kelhost prints it (print_matrix.h), with fft's derived columns
// (spectrum_rows.h) when a rate, a scale, decibels or a picture asks for
// them, and the picture itself (plot.h).
#pragma once

#include <string>

#include "kelhost/exit_codes.h"
#include "kelhost/notes.h"
#include "kelhost/options.h"
#include "kelhost/transform_read.h"
#include "refhost/refhost.h"

namespace kelhost {

// Appends to *out what standard output is to show of result, the module's
// answer to request, and draws --plot's picture. Otherwise, with one
// sentence in *notes and *out as it was:
//   kNotTheAnswer  a magnitude, amplitude or power column whose true value
//                  is beyond the largest double
//   kOutput        the picture cannot be drawn or written
[[nodiscard]] Failure render_result(const Options &options, const Request &request,
                                    const refhost::Matrix &result, std::string *out, Notes *notes);

}  // namespace kelhost

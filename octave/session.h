// The kelifft module inside an Octave session: loaded on the first call of
// FFT or IFFT from the package's folder (libkelifft.so beside this shared
// library, which FFT.oct and IFFT.oct both link), served by the one host
// core, and unloaded with this library when both oct-files are cleared or
// Octave ends. One Core for both functions: the module keeps one host
// context per loaded library.
//
// Errors are raised as Octave errors after the module's entry has returned
// (never from inside a host service), each with an identifier:
//   kelifft:statusN  the module refused the call with status N; the sentence
//                    is the one every kelifft host gives (for status 13:
//                    what is wanted and what was given), with any message
//                    the module raised
//   kelifft:load     the module is missing or is not a kelifft module
//   kelifft:name     the module registers no function of that name
//   kelifft:memory   no memory to hand a matrix argument to the module
//   kelifft:host     the module misbehaved towards its host
#pragma once

#include <octave/oct.h>

#include <cstddef>

#include "octave/export.h"

namespace kelioct {

// What run_function says about a call besides the module's own sentence.
struct CallWords {
  const char *name = "";    // "FFT" or "IFFT"
  const char *wanted = "";  // "FFT needs a real double vector": for a refused class
  std::size_t length = 0;   // the transform length, when known: the longest
                            // length is named when the module runs out of memory
  std::size_t rows = 0;     // IFFT: the rows of the half spectrum
};

// Runs the module's function words.name once on `value` and returns its
// result, or raises one of the errors above.
[[nodiscard]] KELIOCT_EXPORT Matrix run_function(const CallWords &words, const octave_value &value);

}  // namespace kelioct

// The kelifft module inside a Python process: loaded on the first call of
// FFT or IFFT from the package's own folder (libkelifft.so beside the
// extension), served by the one host core, and kept until the process
// ends. One Core for both functions: the module keeps one host context per
// loaded library.
//
// One call at a time, whatever the thread: run_function holds a lock for the
// whole call (docs/python.md says why two calls cannot share the Core). It
// touches no Python object, so its caller lets go of the interpreter's lock
// around it and other Python threads run meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelipy {

// What run_function says about a call besides the module's own sentence.
struct CallWords {
  const char *name = "";   // "FFT" or "IFFT"
  std::size_t length = 0;  // the transform length: the longest length is
                           // named when the module runs out of memory
  std::size_t rows = 0;    // IFFT: the rows of the half spectrum
};

struct Outcome {
  enum Kind {
    kDone,      // the module's result is in values (the caller's: give_result_block)
    kRefused,   // the module returned status; text says it in the hosts' words
    kLoad,      // the module is missing or is not a kelifft module
    kMisbehaved  // the module misbehaved towards its host
  };
  Kind kind = kDone;
  int32_t status = 0;
  std::string text;
  double *values = nullptr;  // null for a result of no values
  bool pooled = false;       // how values goes back
  int32_t rows = 0, cols = 0;
};

// Runs the module's function words.name once on rows x cols doubles, row
// after row, at values (aligned for doubles; null for an argument without a
// value). Never throws: where a sentence cannot be built for want of memory,
// the outcome is kMisbehaved with an empty text.
[[nodiscard]] Outcome run_function(const CallWords &words, const double *values, int32_t rows,
                                   int32_t cols) noexcept;

}  // namespace kelipy

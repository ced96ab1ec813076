// Chirp-z (Bluestein) transform of any length n through three power-of-two
// FFTs of length m.
//
// Contract: re/im[0..n) <- sum_j (re[j] + i*im[j]) * exp(sigma*2*pi*i*j*k/n),
//   sigma = +1 for direction +1, -1 for direction -1; unscaled.
//   re, im, work_re, work_im hold m doubles each; the caller guarantees
//   n >= 1 and m >= 2n - 1 (a call that breaks them is refused, untouched,
//   with 1 for m < 2 and -1 otherwise). re/im from n on and all of
//   work_re/work_im are overwritten with intermediate values.
//   Returns 0; otherwise the code of the first fft_pow2 call: 1 when m < 2,
//   -1 when m is not a power of two (re/im then hold the premultiplied,
//   zero-padded input).
// Cost: three fft_pow2 of length m plus 2n sines and cosines, 4n when the
//   caller gives no room to keep them (chirpz_options::keep); no heap.
#pragma once

#include <climits>

#include "kernels/fft_pow2.h"

[[nodiscard]] int chirpz_dft(double *re, double *im, double *work_re, double *work_im,
                             int n, int m, int direction);

// What a caller of chirpz_dft_with may vary. None of it changes a bit of the
// outputs chirpz_dft gives, nor its codes and refusals; a call refused for
// its lengths (n < 1, m < 2n - 1) touches none of the rooms below.
struct chirpz_options {
  // Outputs the caller reads: those below `rows` (clamped to 0 .. n) are
  // finished; the others are left as the convolution leaves them, without
  // their last product and its sine and cosine.
  int rows = INT_MAX;
  // Room (`keep_room` doubles, or null) for the chirp: its cosine and sine
  // at index i go to keep[2i], keep[2i + 1] for the finished outputs that
  // fit, and their last product reads them there instead of evaluating them
  // again. Overwritten.
  double *keep = nullptr;
  int keep_room = 0;
  // Room (`spare_room` doubles, or null) for the transforms' first-pass
  // rotations: as many as fit (all of them from m/2 doubles on) are made
  // once beside the chirp's sines and cosines (fft_first_rotations) and
  // shared by the three transforms. Overwritten. It may not overlap keep.
  double *spare = nullptr;
  int spare_room = 0;
  // A split step's recurrence (split_rotations.h, or null) that takes its
  // steps beside the inverse transform's own (fft_pow2_options::split):
  // its latency then overlaps theirs. That transform runs after the
  // product, which leaves work_re and work_im free, so the recurrence's
  // table may lie there. Steps left over are the caller's.
  split_rotations *split = nullptr;
};

// chirpz_dft with the options above; chirpz_dft is this with none of them.
[[nodiscard]] int chirpz_dft_with(double *re, double *im, double *work_re, double *work_im,
                                  int n, int m, int direction, const chirpz_options &options);

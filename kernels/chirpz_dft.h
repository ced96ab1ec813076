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
// Cost: three fft_pow2 of length m plus 4n sines and cosines; no heap.
#pragma once

#include "kernels/fft_pow2.h"

[[nodiscard]] int chirpz_dft(double *re, double *im, double *work_re, double *work_im,
                             int n, int m, int direction);

// chirpz_dft with a caller's recurrence run beside the transforms, as in
// fft_pow2_beside; the results are chirpz_dft's bits.
[[nodiscard]] int chirpz_dft_beside(double *re, double *im, double *work_re, double *work_im,
                                    int n, int m, int direction, fft_side_chain side);

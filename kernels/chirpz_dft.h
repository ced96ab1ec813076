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
#include "kernels/side_chain.h"

[[nodiscard]] int chirpz_dft(double *re, double *im, double *work_re, double *work_im,
                             int n, int m, int direction);

// chirpz_dft with a caller's recurrence run beside the last loop of sines
// and cosines, a step per index (steps left over are the caller's), and,
// when `spare` holds `room` doubles (else null), as many of the transforms'
// first-pass rotations as fit (all of them from m/2 doubles on) made once
// beside the first loop of sines and cosines (fft_first_rotations; spare is
// overwritten). The caller's recurrence starts after the transforms, so it
// may keep its results in `spare` too. The results are chirpz_dft's bits.
[[nodiscard]] int chirpz_dft_beside(double *re, double *im, double *work_re, double *work_im,
                                    int n, int m, int direction, fft_side_chain side,
                                    double *spare, int room);

// chirpz_dft_beside for a caller that reads only the outputs below `rows`
// (clamped to 0 .. n): the others are left as the convolution leaves them,
// without their last product and its sine and cosine (the caller's
// recurrence then gets a step per output taken). Outputs below `rows` are
// chirpz_dft_beside's bits; codes and refusals are its own.
[[nodiscard]] int chirpz_dft_first_rows(double *re, double *im, double *work_re,
                                        double *work_im, int n, int m, int direction,
                                        fft_side_chain side, double *spare, int room, int rows);

// chirpz_dft in two parts, so that a caller can change its input after the
// chirp's sines and cosines are known: chirpz_chirp writes the chirp of
// length n (the same calls chirpz_dft makes first) into work_re/work_im
// [0 .. n), and advances the caller's recurrence a step per index beside
// them (steps left over are the caller's), and the first-pass rotations
// `first` too when it is not null (begun for length m on spare room).
// chirpz_dft_with_chirp then takes that chirp from the working arrays
// instead of computing it, and the rotations from `first` (or null);
// together they give chirpz_dft's bits, codes and refusals.
void chirpz_chirp(double *work_re, double *work_im, int n, fft_side_chain side,
                  fft_first_rotations *first);
[[nodiscard]] int chirpz_dft_with_chirp(double *re, double *im, double *work_re,
                                        double *work_im, int n, int m, int direction,
                                        fft_first_rotations *first);

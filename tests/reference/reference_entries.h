// What "FFT" and "IFFT" write, composed from the frozen kernels and direct
// evaluators of reference_kernels.h, step by step as the entries run them
// before any speed work: the yardstick of whole calls (the fuzz target holds
// every result of a small call to it, bit for bit).
//
// The method rule is written here again on purpose, not taken from
// transform/transform_method.h: a change of the module's table changes output
// bits, and a yardstick that followed the table would not see it.
//   direct        odd n below 100: one evaluation per frequency (per pair of
//                 samples for the inverse)
//   power of two  n = E: the complex transform of the n/2 pairs and the split
//   even          n even: the chirp-z transform of the n/2 pairs in length E,
//                 and the split
//   odd           odd n of 100 and more: the chirp-z transform of all n in 2E
// with E the smallest power of two not below n.
//
// Both take plain arrays and allocate their working arrays (O(E) doubles);
// they return 0, or the code of the frozen kernel that refused (never for
// the lengths below).
#pragma once

namespace reference {

// "FFT" of the real x[0 .. n), n >= 2 and n <= 2^30: rows[2k], rows[2k + 1]
// receive the real and imaginary part of frequency k = 0 .. n/2 (with the
// exact zeros the entry stores for DC and, for even n, Nyquist).
[[nodiscard]] int fft_entry(const double *x, int n, double *rows);

// "IFFT" of np rows of coefficients (rows[2k], rows[2k + 1]) to y[0 .. n),
// where n is the length the entry's rule gives: 1 for one row, else 2 np - 1
// or 2 np - 2. n <= 2^30.
[[nodiscard]] int ifft_entry(const double *rows, int np, int n, double *y);

}  // namespace reference

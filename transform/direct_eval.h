// Direct evaluation of single values of a real DFT by a rotation recurrence
// that starts from sin(theta/2) and sin(theta); no cosine is evaluated.
//
// dft_single_frequency: *out_re = sum_{j<n} x[j]*cos(j*theta),
//   *out_im = sum_{j<n} x[j]*sin(j*theta); Horner's scheme backwards over x.
//   n >= 2.
// idft_single_sample: *out_c = 2*(re[0] + sum_{k=1}^{m-1} re[k]*cos(k*theta)),
//   *out_s = 2*sum_{k=1}^{m-1} im[k]*sin(k*theta); im[0] is not read. m >= 1;
//   out_c and out_s are written once, at the end.
//
// The two batch forms give the same bits as calling the single forms in a
// loop; they run several angles side by side, in AVX-512 vectors where the
// CPU has them, else AVX2 ones where it has those. The _avx2 forms are the
// same with AVX2 vectors at most, the _sse2 forms with SSE2 vectors only,
// whatever the CPU (the paths taken without AVX-512 and without AVX2;
// public for the tests).
// dft_frequencies: for k = 0 .. count-1, dft_single_frequency(x, n,
//   k*step, &out_re[k], &out_im[k]) (k as a double).
// idft_samples: for t = 1 .. count-1, idft_single_sample(re, im, m,
//   t*step, &y[t], &y[len - t]) (t as a double); y holds len > 2 (count - 1)
//   doubles, and no y[t] is also a y[len - t'].
#pragma once

void dft_single_frequency(const double *x, int n, double theta, double *out_re,
                          double *out_im);
void idft_single_sample(const double *re, const double *im, int m, double theta,
                        double *out_c, double *out_s);
void dft_frequencies(const double *x, int n, double step, int count, double *out_re,
                     double *out_im);
void idft_samples(const double *re, const double *im, int m, double step, int count,
                  double *y, int len);
void dft_frequencies_avx2(const double *x, int n, double step, int count, double *out_re,
                          double *out_im);
void idft_samples_avx2(const double *re, const double *im, int m, double step, int count,
                       double *y, int len);
void dft_frequencies_sse2(const double *x, int n, double step, int count, double *out_re,
                          double *out_im);
void idft_samples_sse2(const double *re, const double *im, int m, double step, int count,
                       double *y, int len);

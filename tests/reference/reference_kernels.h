// The frozen straightforward kernels: the loop order each kernel and direct
// evaluator had before any speed work, kept only for the tests.
//
// Every output bit of the production kernels must equal these, on every input:
// a faster kernel may visit the work in another order (blocks of offsets,
// vectors across offsets, a tiled reversal, rotation values computed ahead),
// but each element must see the same operations on the same operands with the
// same grouping. These copies are the yardstick for that; never "improve"
// them. They take and give what the production functions of the same names
// take and give (kernels/*.h, transform/direct_eval.h), and call only each
// other and the C library.
#pragma once

namespace reference {

[[nodiscard]] int fft_pow2(double *re, double *im, int n, int direction);

[[nodiscard]] int chirpz_dft(double *re, double *im, double *work_re, double *work_im, int n,
                             int m, int direction);

void real_split_merge(double *re, double *im, int n, int direction);

void dft_single_frequency(const double *x, int n, double theta, double *out_re, double *out_im);

void idft_single_sample(const double *re, const double *im, int m, double theta, double *out_c,
                        double *out_s);

}  // namespace reference

// "IFFT": an np x 2 matrix of coefficients (real part, imaginary part) of
// frequencies 0 .. np-1 to the real column y of length n that the
// conjugate-symmetric spectrum describes, y[m] = sum_k X[k] e^{-2 pi i km/n},
// unnormalised. n = 1 for one row; otherwise 2 np - 1 when the last imaginary
// part is nonzero and 2 np - 2 when it is zero (a NaN counts as zero).
#include <cstdint>

#include "kernels/chirpz_dft.h"
#include "kernels/fft_pow2.h"
#include "kernels/real_split_merge.h"
#include "host/host_abi.h"
#include "host/host_bridge.h"
#include "transform/direct_eval.h"
#include "transform/entries.h"
#include "transform/transform_call.h"
#include "numeric/constants.h"

namespace {

// Nonzero in the sense of the length rule: a NaN is not.
bool nonzero(double v) { return v < 0.0 || v > 0.0; }

// Odd n below 100: two output samples from each evaluation, t and n - t.
void inverse_direct(const double *re, const double *im, int np, int n, double *y) {
  double sum = 0.0;
  for (int k = 0; k < np; ++k) sum = sum + re[k];
  y[0] = sum + (sum - re[0]);
  const double d = kTwoPi / static_cast<double>(n);
  // idft_single_sample(re, im, np, t*d, &y[t], &y[n - t]) for t = 1 .. np-1,
  // several t side by side; each leaves C in y[t] and S in y[n - t].
  idft_samples(re, im, np, d, np, y, n);
  for (int t = 1; t < np; ++t) {
    const double c = y[t];
    const double s = y[n - t];
    y[n - t] = (c - re[0]) - s;
    y[t] = (c + s) - re[0];
  }
}

// The coefficients' rows into s.re/s.im[0 .. np).
void arrays_from_rows(const transform_call &s, int np) {
  for (int k = 0; k < np; ++k) {
    s.re[k] = s.argument[2 * k];
    s.im[k] = s.argument[2 * k + 1];
  }
}

// The merge step and the half-length transform of a power of two, half >= 2.
// The merge comes first, reading the argument's rows: it turns the real
// spectrum into the half-length complex sequence whose transform
// interleaves y, and the transform's reordering writes y. The transform's
// rotations depend only on the length, so their recurrences (the first
// pass's and the later passes') run beside the merge's, their tables in y
// (n doubles, written only at the end). Returns fft_pow2's code.
int inverse_pow2(const transform_call &s, int half, double *y, int n) {
  transform_call t = s;
  adjoin_arrays(&t, half);
  fft_first_rotations first;
  fft_first_rotations_begin(&first, half, y, n);
  fft_later_rotations later;
  fft_later_rotations_begin(&later, half, -1, y + 2 * first.count, n - 2 * first.count);
  first.later = &later;
  real_split_merge_with(t.re, t.im, half, -1, {.from_rows = t.argument, .first = &first});
  // The reordering writes y itself: the transform's value j to y[2j], y[2j + 1].
  return fft_pow2_with(t.re, t.im, half, -1, {.first = &first, .into_pairs = y});
}

// Runs the plan's method backward on the coefficients (the argument's np
// rows) and writes the result. Returns a status.
int32_t transform_inverse(int n, const transform_call &s) {
  const transform_plan &plan = s.plan;
  double *y = s.result;
  const int np = n / 2 + 1;
  const int half = n / 2;
  int rc = 0;
  // inverse_pow2 reads the argument's rows and writes y itself; the other
  // methods work in s.re/s.im.
  const bool rows_to_y = plan.method == kMethodPow2 && half > 1;
  if (!rows_to_y) arrays_from_rows(s, np);
  switch (plan.method) {
    case kMethodDirect:
      inverse_direct(s.re, s.im, np, n, y);
      return KELI_STATUS_OK;
    case kMethodPow2:
      if (half == 1) {  // the merge alone: a transform of length 1 is the identity
        real_split_merge(s.re, s.im, half, -1);
      } else if (inverse_pow2(s, half, y, n) != 0) {
        return KELI_STATUS_INVERSE_KERNEL;  // defensive: see below
      }
      break;
    case kMethodEven:
      // The merge makes the half-length sequence whose transform
      // interleaves y, on its own recurrence: run beside the chirp's sines
      // and cosines instead (dividing at every step, and the merge then
      // from checkpoints), whole calls were 2-5 % slower from 100 to 10^6
      // points. The result (n doubles, written only at the end) keeps the
      // chirp of the half length for its last product.
      real_split_merge(s.re, s.im, half, -1);
      rc = chirpz_dft_with(s.re, s.im, s.work_re, s.work_im, half, plan.bound, -1,
                           chirpz_options{.keep = y, .keep_room = n});
      break;
    case kMethodOdd:
      // Complete the spectrum by conjugate symmetry, then one full transform.
      for (int k = np; k < n; ++k) {
        s.re[k] = s.re[n - k];
        s.im[k] = -s.im[n - k];
      }
      // The result (n doubles, written only at the end) keeps the chirp
      // of the first half of the outputs for their last product.
      rc = chirpz_dft_with(s.re, s.im, s.work_re, s.work_im, n, 2 * plan.bound, -1,
                           chirpz_options{.keep = y, .keep_room = n});
      break;
  }
  // Defensive: the plan hands the kernels only lengths they take (powers of
  // two from 2, a bound of at least 2n - 1), so no call above refuses. Should
  // one ever do, its refusal still becomes the documented status
  // (CONVENTIONS.md, "Failure") rather than a sequence of unset values.
  if (rc < 0) return KELI_STATUS_INVERSE_KERNEL;
  if (rc > 0) {
    host_note(KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B);
    return KELI_STATUS_KERNEL;
  }
  if (plan.method == kMethodOdd) {
    for (int k = 0; k < n; ++k) y[k] = s.re[k];  // imaginary parts are dropped
  } else if (!rows_to_y) {
    for (int j = 0; j < half; ++j) {
      y[2 * j] = s.re[j];
      y[2 * j + 1] = s.im[j];
    }
  }
  return KELI_STATUS_OK;
}

}  // namespace

extern "C" int32_t ifft_function(const int32_t *argument_reference) {
  const int32_t argument = *argument_reference;
  int32_t rows = 0, cols = 0;
  const double *data = nullptr;
  const int32_t fetched = fetch_numeric_argument(argument, &rows, &cols, &data);
  if (fetched != KELI_STATUS_OK) return fetched;
  if (cols != 2) return KELI_STATUS_SHAPE;
  if (host_check_argument(argument) != 0) return KELI_STATUS_REFUSED;
  if (rows < 1) return KELI_STATUS_SHAPE;  // no coefficient to read

  // The last imaginary part alone decides between odd and even length.
  int64_t n = 1;
  if (rows == 1) {
    if (nonzero(data[1])) return KELI_STATUS_SHAPE;
  } else {
    n = 2 * int64_t{rows} - (nonzero(data[2 * int64_t{rows} - 1]) ? 1 : 2);
  }
  if (n > kMaxTransformLength) return KELI_STATUS_NO_MEMORY;  // no result of that length

  double *y = host_create_result(1, static_cast<int32_t>(n), 1);
  if (y == nullptr) return KELI_STATUS_NO_MEMORY;
  if (n == 1) {
    // One coefficient: the sequence is its real part. No scratch is needed.
    const double *again = refetch_argument(argument);
    if (again == nullptr) return KELI_STATUS_NO_DATA;
    y[0] = again[0];
    return KELI_STATUS_OK;
  }

  transform_call s;
  const int32_t begun = begin_transform(argument, static_cast<int>(n), &s);
  if (begun != KELI_STATUS_OK) return begun;

  const int32_t status = transform_inverse(static_cast<int>(n), s);
  host_free(&s.block);
  return status;
}

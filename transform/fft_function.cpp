// "FFT": a real vector x of n >= 2 values, as a row or a column, to its
// unnormalised spectrum X[k] = sum_j x[j] e^{+2 pi i jk/n}, k = 0 .. n/2, as an
// np x 2 matrix (real part, imaginary part) with np = n/2 + 1.
#include <cstdint>

#include "kernels/chirpz_dft.h"
#include "kernels/fft_pow2.h"
#include "kernels/real_split_merge.h"
#include "host/host_abi.h"
#include "host/host_bridge.h"
#include "numeric/guarded_pow.h"
#include "transform/direct_eval.h"
#include "transform/entries.h"
#include "transform/transform_call.h"
#include "numeric/constants.h"

namespace {

// Runs a transform of half length `half` (run, handed the split's
// rotations) and then the split step, which writes the spectrum's rows. The
// split's rotations depend only on the length, so the transform makes them
// beside its own serial work, before they are needed; they wait for the
// split, which then only reads them, in `table` (half + 2 doubles). The
// split makes those left itself. Returns the transform's code; the split
// runs only after a code of 0.
template <class Transform>
int transform_then_split(const transform_call &s, int half, double *table, Transform run) {
  split_rotations rotations;
  split_rotations_begin_table(&rotations, half, table);
  const int rc = run(&rotations);
  if (rc == 0)
    real_split_merge_with(s.re, s.im, half, +1, {.rotations = &rotations, .into_rows = s.result});
  return rc;
}

// The spectrum's rows from s.re/s.im[0 .. np), halved for the split
// methods, which leave twice the spectrum there.
void rows_from_arrays(const transform_call &s, int np, bool halve) {
  double *result = s.result;
  for (int k = 0; k < np; ++k) {
    result[2 * k] = halve ? 0.5 * s.re[k] : s.re[k];
    result[2 * k + 1] = halve ? 0.5 * s.im[k] : s.im[k];
  }
}

// Runs the plan's method forward on the argument; leaves the spectrum's np
// rows (real part, imaginary part) in the result. Returns a status.
int32_t transform_forward(int n, const transform_call &s) {
  const transform_plan &plan = s.plan;
  const double *x = s.argument;
  const int np = n / 2 + 1;
  const int half = n / 2;
  int rc = 0;
  bool split_done = false;
  switch (plan.method) {
    case kMethodDirect: {
      const double d = kTwoPi / static_cast<double>(n);
      // dft_single_frequency for k = 0 .. np-1, several k side by side.
      dft_frequencies(x, n, d, np, s.re, s.im);
      rows_from_arrays(s, np, false);
      return KELI_STATUS_OK;
    }
    case kMethodPow2:
    case kMethodEven:
      // Even samples as real parts, odd ones as imaginary parts: a complex
      // sequence of half the length, which the powers of two read from the
      // argument itself as their first pass runs, the split's recurrence
      // beside them from 4 points on: faster than the transform and then
      // the split at short lengths, and no slower above
      // (docs/benchmarks.md, "Why the kernels are shaped so").
      if (plan.method == kMethodPow2 && half > 1) {
        transform_call t = s;
        adjoin_arrays(&t, half);
        // The split's table in the result (n + 2 doubles): each rotation
        // is read before its row is written there.
        rc = transform_then_split(t, half, t.result, [&](split_rotations *rotations) {
          return fft_pow2_with(t.re, t.im, half, +1, {.pairs = x, .split = rotations});
        });
        split_done = true;
        break;
      }
      for (int j = 0; j < half; ++j) {
        s.re[j] = x[2 * j];
        s.im[j] = x[2 * j + 1];
      }
      if (plan.method == kMethodEven) {
        // The result (2 np = n + 2 doubles, written only at the end) keeps
        // the chirp of the half length (n doubles) for its last product.
        // The split's recurrence steps beside the chirp-z transform's
        // inverse transform, its table in the work array that the product
        // frees (E >= n doubles): whole calls were 3-4 % faster at 1000
        // and 10000 points than with the recurrence run alone afterwards,
        // and about even from 10^5 on.
        rc = transform_then_split(s, half, s.work_re, [&](split_rotations *rotations) {
          return chirpz_dft_with(
              s.re, s.im, s.work_re, s.work_im, half, plan.bound, +1,
              chirpz_options{.keep = s.result, .keep_room = 2 * np, .split = rotations});
        });
        split_done = true;
      }
      // A power of two of 2 points: a transform of length 1 is the identity.
      break;
    case kMethodOdd:
      for (int j = 0; j < n; ++j) {
        s.re[j] = x[j];
        s.im[j] = 0.0;
      }
      // Only the spectrum's np rows are read: the rest of the transform's
      // outputs are left unfinished. The result (2 np = n + 1 doubles,
      // written only at the end) keeps the chirp of those rows for their
      // last product.
      rc = chirpz_dft_with(s.re, s.im, s.work_re, s.work_im, n, 2 * plan.bound, +1,
                           chirpz_options{.rows = np, .keep = s.result, .keep_room = 2 * np});
      break;
  }
  // Defensive: the plan hands the kernels only lengths they take (powers of
  // two from 2, a bound of at least 2n - 1), so no call above refuses. Should
  // one ever do, its refusal still becomes the documented status
  // (CONVENTIONS.md, "Failure") rather than a spectrum of unset values.
  if (rc < 0) return KELI_STATUS_BOUND;
  if (rc > 0) {
    host_note(KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B);
    return KELI_STATUS_KERNEL;
  }
  if (plan.method == kMethodOdd) {
    rows_from_arrays(s, np, false);
  } else if (!split_done) {
    // The split step turns the half-length complex transform into twice the
    // spectrum of the real sequence, frequencies 0 .. n/2.
    real_split_merge(s.re, s.im, half, +1);
    rows_from_arrays(s, np, true);
  }
  return KELI_STATUS_OK;
}

}  // namespace

extern "C" int32_t fft_function(const int32_t *argument_reference) {
  const int32_t argument = *argument_reference;
  int32_t rows = 0, cols = 0;
  const double *data = nullptr;
  const int32_t fetched = fetch_numeric_argument(argument, &rows, &cols, &data);
  if (fetched != KELI_STATUS_OK) return fetched;
  const int n = max_int(rows, cols);
  if (min_int(rows, cols) != 1 || n < 2) return KELI_STATUS_SHAPE;
  if (host_check_argument(argument) != 0) return KELI_STATUS_REFUSED;

  const int np = n / 2 + 1;
  if (host_create_result(1, np, 2) == nullptr) return KELI_STATUS_NO_MEMORY;

  transform_call s;
  const int32_t begun = begin_transform(argument, n, &s);
  if (begun != KELI_STATUS_OK) return begun;

  const int32_t status = transform_forward(n, s);
  if (status == KELI_STATUS_OK) {
    // DC, and for even n the Nyquist frequency, are real: store exact zeros.
    double *result = s.result;
    result[1] = 0.0;
    if (n % 2 == 0) result[2 * np - 1] = 0.0;
  }
  host_free(&s.block);
  return status;
}

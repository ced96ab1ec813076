// The whole "FFT" and "IFFT" calls from the frozen pieces: each method's
// steps one after another, each a plain loop, with the copies, halvings and
// conjugate completions the entries make. Keep every operation, operand and
// grouping as it is. Contract in reference_entries.h.
#include "tests/reference/reference_entries.h"

#include <cstddef>
#include <vector>

#include "numeric/constants.h"
#include "tests/reference/reference_kernels.h"

namespace reference {
namespace {

enum class Method { direct, pow2, even, odd };

int bound_of(int n) {
  int e = 1;
  while (e < n) e *= 2;
  return e;
}

Method method_of(int n, int e) {
  if (n < 100 && n % 2 == 1) return Method::direct;
  if (n == e) return Method::pow2;
  if (n % 2 == 0) return Method::even;
  return Method::odd;
}

struct Arrays {
  std::vector<double> re, im, work_re, work_im;
};

// The method's arrays: the chirp-z methods' with their two working arrays,
// 2E long for the odd lengths; E + 1 otherwise, since the split and merge
// read and write index n/2, one past the pairs.
Arrays arrays_for(Method method, int e) {
  const bool chirpz = method == Method::even || method == Method::odd;
  const auto length = static_cast<size_t>(method == Method::odd ? 2 * e : e + 1);
  Arrays a;
  a.re.assign(length, 0.0);
  a.im.assign(length, 0.0);
  if (chirpz) {
    a.work_re.assign(length, 0.0);
    a.work_im.assign(length, 0.0);
  }
  return a;
}

}  // namespace

int fft_entry(const double *x, int n, double *rows) {
  const int e = bound_of(n);
  const Method method = method_of(n, e);
  const int np = n / 2 + 1;
  const int half = n / 2;
  int rc = 0;
  bool halve = false;
  Arrays a = arrays_for(method, e);
  switch (method) {
    case Method::direct: {
      const double d = kTwoPi / static_cast<double>(n);
      for (int k = 0; k < np; ++k)
        dft_single_frequency(x, n, static_cast<double>(k) * d, &a.re[k], &a.im[k]);
      break;
    }
    case Method::pow2:
    case Method::even:
      // The pairs as one complex sequence of half the length; its transform
      // split into twice the spectrum of x.
      for (int j = 0; j < half; ++j) {
        a.re[j] = x[2 * j];
        a.im[j] = x[2 * j + 1];
      }
      if (method == Method::even) {
        rc = chirpz_dft(a.re.data(), a.im.data(), a.work_re.data(), a.work_im.data(), half, e,
                        +1);
      } else if (half > 1) {  // a transform of length 1 is the identity
        rc = fft_pow2(a.re.data(), a.im.data(), half, +1);
      }
      if (rc != 0) return rc;
      real_split_merge(a.re.data(), a.im.data(), half, +1);
      halve = true;
      break;
    case Method::odd:
      for (int j = 0; j < n; ++j) a.re[j] = x[j];
      rc = chirpz_dft(a.re.data(), a.im.data(), a.work_re.data(), a.work_im.data(), n, 2 * e, +1);
      if (rc != 0) return rc;
      break;
  }
  for (int k = 0; k < np; ++k) {
    rows[2 * k] = halve ? 0.5 * a.re[k] : a.re[k];
    rows[2 * k + 1] = halve ? 0.5 * a.im[k] : a.im[k];
  }
  // DC, and for even n the Nyquist frequency, are real.
  rows[1] = 0.0;
  if (n % 2 == 0) rows[2 * np - 1] = 0.0;
  return 0;
}

int ifft_entry(const double *rows, int np, int n, double *y) {
  if (n == 1) {  // one coefficient: the sequence is its real part
    y[0] = rows[0];
    return 0;
  }
  const int e = bound_of(n);
  const Method method = method_of(n, e);
  const int half = n / 2;
  Arrays a = arrays_for(method, e);
  for (int k = 0; k < np; ++k) {
    a.re[k] = rows[2 * k];
    a.im[k] = rows[2 * k + 1];
  }
  const double *re = a.re.data();
  const double *im = a.im.data();
  int rc = 0;
  switch (method) {
    case Method::direct: {
      double sum = 0.0;
      for (int k = 0; k < np; ++k) sum = sum + re[k];
      y[0] = sum + (sum - re[0]);
      const double d = kTwoPi / static_cast<double>(n);
      for (int t = 1; t < np; ++t) {
        double c = 0.0, s = 0.0;
        idft_single_sample(re, im, np, static_cast<double>(t) * d, &c, &s);
        y[n - t] = (c - re[0]) - s;
        y[t] = (c + s) - re[0];
      }
      return 0;
    }
    case Method::pow2:
    case Method::even:
      // The merge turns the real spectrum into the half-length complex
      // sequence whose inverse transform interleaves y.
      real_split_merge(a.re.data(), a.im.data(), half, -1);
      if (method == Method::even) {
        rc = chirpz_dft(a.re.data(), a.im.data(), a.work_re.data(), a.work_im.data(), half, e,
                        -1);
      } else if (half > 1) {
        rc = fft_pow2(a.re.data(), a.im.data(), half, -1);
      }
      if (rc != 0) return rc;
      for (int j = 0; j < half; ++j) {
        y[2 * j] = a.re[j];
        y[2 * j + 1] = a.im[j];
      }
      return 0;
    case Method::odd:
      // The spectrum completed by conjugate symmetry, then one full
      // transform whose imaginary parts are dropped.
      for (int k = np; k < n; ++k) {
        a.re[k] = a.re[n - k];
        a.im[k] = -a.im[n - k];
      }
      rc = chirpz_dft(a.re.data(), a.im.data(), a.work_re.data(), a.work_im.data(), n, 2 * e, -1);
      if (rc != 0) return rc;
      for (int k = 0; k < n; ++k) y[k] = a.re[k];
      return 0;
  }
  return 0;
}

}  // namespace reference

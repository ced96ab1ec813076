// The table of calls whose output bits are pinned by digest, shared by
// output_digest_test (which checks them) and print_output_digests (which
// writes the stored file, through scripts/update_output_digests.sh).
//
// The rows cover every method of both functions: the direct method (odd
// below 100), powers of two, other even lengths and odd lengths of 100 and
// more, both orientations of the "FFT" argument, the special "IFFT" arguments
// (one row, a last imaginary part of zero, -0.0, NaN or a subnormal), and
// random and special values.
//
// File format, one fact a line ('#' starts a comment):
//   fingerprint <target> <16 hex digits>    support::libm_fingerprint()
//   <target> <row name> <16 hex digits>     digest of one row's call
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/digest.h"
#include "tests/support/input_kinds.h"

namespace digests {

using support::InputKind;

#if defined(__x86_64__)
constexpr const char *kTarget = "x86_64";
#elif defined(__i386__)
constexpr const char *kTarget = "i386";
#else
constexpr const char *kTarget = "other";
#endif

enum class Form { column, row, spectrum };

// The last imaginary part of an "IFFT" argument, which fixes the output
// length: by_length sets +0.0 for an even length and a nonzero value for an
// odd one (a drawn zero or NaN becomes the least subnormal).
enum class LastImag { by_length, negative_zero, nan };

struct Row {
  const char *name;
  const char *function;  // "FFT" or "IFFT"
  Form form;
  int n;  // the transform length: the input length of "FFT", the output length of "IFFT"
  InputKind kind;
  LastImag last = LastImag::by_length;
};

constexpr InputKind R = InputKind::random;

inline const Row kRows[] = {
    // "FFT", direct method.
    {"fft_direct_3_column", "FFT", Form::column, 3, R},
    {"fft_direct_3_row", "FFT", Form::row, 3, R},
    {"fft_direct_5", "FFT", Form::column, 5, R},
    {"fft_direct_17", "FFT", Form::column, 17, R},
    {"fft_direct_99_column", "FFT", Form::column, 99, R},
    {"fft_direct_99_row", "FFT", Form::row, 99, R},
    // "FFT", powers of two; n = 2 is refused (status 101), its digest pins that.
    {"fft_pow2_2_refused", "FFT", Form::column, 2, R},
    {"fft_pow2_4", "FFT", Form::column, 4, R},
    {"fft_pow2_8", "FFT", Form::column, 8, R},
    {"fft_pow2_16", "FFT", Form::column, 16, R},
    {"fft_pow2_32", "FFT", Form::column, 32, R},
    {"fft_pow2_64", "FFT", Form::column, 64, R},
    {"fft_pow2_128", "FFT", Form::column, 128, R},
    {"fft_pow2_1024_column", "FFT", Form::column, 1024, R},
    {"fft_pow2_1024_row", "FFT", Form::row, 1024, R},
    {"fft_pow2_4096", "FFT", Form::column, 4096, R},
    {"fft_pow2_65536", "FFT", Form::column, 65536, R},
    {"fft_pow2_1048576", "FFT", Form::column, 1048576, R},
    // "FFT", even lengths that are not powers of two (chirp-z of n/2).
    {"fft_even_6", "FFT", Form::column, 6, R},
    {"fft_even_10", "FFT", Form::column, 10, R},
    {"fft_even_100", "FFT", Form::column, 100, R},
    {"fft_even_1000_column", "FFT", Form::column, 1000, R},
    {"fft_even_1000_row", "FFT", Form::row, 1000, R},
    {"fft_even_6000", "FFT", Form::column, 6000, R},
    {"fft_even_10000", "FFT", Form::column, 10000, R},
    {"fft_even_100000", "FFT", Form::column, 100000, R},
    {"fft_even_1000000", "FFT", Form::column, 1000000, R},
    // "FFT", odd lengths of 100 and more (chirp-z of n).
    {"fft_odd_101_column", "FFT", Form::column, 101, R},
    {"fft_odd_101_row", "FFT", Form::row, 101, R},
    {"fft_odd_1001", "FFT", Form::column, 1001, R},
    {"fft_odd_100001", "FFT", Form::column, 100001, R},
    // "FFT", special values, one length of each method.
    {"fft_direct_99_signed_zeros", "FFT", Form::column, 99, InputKind::zeros},
    {"fft_direct_99_huge", "FFT", Form::column, 99, InputKind::huge},
    {"fft_direct_99_subnormal", "FFT", Form::column, 99, InputKind::tiny},
    {"fft_direct_99_overflowing", "FFT", Form::column, 99, InputKind::overflowing},
    {"fft_pow2_1024_signed_zeros", "FFT", Form::column, 1024, InputKind::zeros},
    {"fft_pow2_1024_sparse", "FFT", Form::column, 1024, InputKind::sparse},
    {"fft_pow2_1024_huge", "FFT", Form::column, 1024, InputKind::huge},
    {"fft_pow2_1024_subnormal", "FFT", Form::column, 1024, InputKind::tiny},
    {"fft_pow2_1024_mixed_exponents", "FFT", Form::column, 1024, InputKind::mixed},
    {"fft_pow2_1024_overflowing", "FFT", Form::column, 1024, InputKind::overflowing},
    {"fft_even_1000_signed_zeros", "FFT", Form::column, 1000, InputKind::zeros},
    {"fft_even_1000_huge", "FFT", Form::column, 1000, InputKind::huge},
    {"fft_even_1000_subnormal", "FFT", Form::column, 1000, InputKind::tiny},
    {"fft_even_1000_overflowing", "FFT", Form::column, 1000, InputKind::overflowing},
    {"fft_odd_1001_signed_zeros", "FFT", Form::column, 1001, InputKind::zeros},
    {"fft_odd_1001_huge", "FFT", Form::column, 1001, InputKind::huge},
    {"fft_odd_1001_subnormal", "FFT", Form::column, 1001, InputKind::tiny},
    {"fft_odd_1001_overflowing", "FFT", Form::column, 1001, InputKind::overflowing},

    // "IFFT", one row: no transform, and a NaN imaginary part counts as zero.
    {"ifft_one_row", "IFFT", Form::spectrum, 1, R},
    {"ifft_one_row_nan_imag", "IFFT", Form::spectrum, 1, R, LastImag::nan},
    // "IFFT", direct method.
    {"ifft_direct_3", "IFFT", Form::spectrum, 3, R},
    {"ifft_direct_5", "IFFT", Form::spectrum, 5, R},
    {"ifft_direct_99", "IFFT", Form::spectrum, 99, R},
    // "IFFT", powers of two; n = 2 is refused (status 300).
    {"ifft_pow2_2_refused", "IFFT", Form::spectrum, 2, R},
    {"ifft_pow2_4", "IFFT", Form::spectrum, 4, R},
    {"ifft_pow2_8", "IFFT", Form::spectrum, 8, R},
    {"ifft_pow2_64", "IFFT", Form::spectrum, 64, R},
    {"ifft_pow2_1024", "IFFT", Form::spectrum, 1024, R},
    {"ifft_pow2_65536", "IFFT", Form::spectrum, 65536, R},
    {"ifft_pow2_1048576", "IFFT", Form::spectrum, 1048576, R},
    // "IFFT", other even lengths.
    {"ifft_even_6", "IFFT", Form::spectrum, 6, R},
    {"ifft_even_100", "IFFT", Form::spectrum, 100, R},
    {"ifft_even_1000", "IFFT", Form::spectrum, 1000, R},
    {"ifft_even_10000", "IFFT", Form::spectrum, 10000, R},
    {"ifft_even_100000", "IFFT", Form::spectrum, 100000, R},
    {"ifft_even_1000000", "IFFT", Form::spectrum, 1000000, R},
    // "IFFT", odd lengths of 100 and more.
    {"ifft_odd_101", "IFFT", Form::spectrum, 101, R},
    {"ifft_odd_1001", "IFFT", Form::spectrum, 1001, R},
    {"ifft_odd_100001", "IFFT", Form::spectrum, 100001, R},
    // "IFFT", the last imaginary part: -0.0 and NaN count as zero (even length).
    {"ifft_even_100_last_imag_negative_zero", "IFFT", Form::spectrum, 100, R,
     LastImag::negative_zero},
    {"ifft_even_100_last_imag_nan", "IFFT", Form::spectrum, 100, R, LastImag::nan},
    {"ifft_pow2_1024_last_imag_nan", "IFFT", Form::spectrum, 1024, R, LastImag::nan},
    {"ifft_direct_99_last_imag_subnormal", "IFFT", Form::spectrum, 99, InputKind::zeros},
    // "IFFT", special values, one length of each method.
    {"ifft_direct_99_huge", "IFFT", Form::spectrum, 99, InputKind::huge},
    {"ifft_direct_99_subnormal", "IFFT", Form::spectrum, 99, InputKind::tiny},
    {"ifft_direct_99_overflowing", "IFFT", Form::spectrum, 99, InputKind::overflowing},
    {"ifft_pow2_1024_signed_zeros", "IFFT", Form::spectrum, 1024, InputKind::zeros},
    {"ifft_pow2_1024_sparse", "IFFT", Form::spectrum, 1024, InputKind::sparse},
    {"ifft_pow2_1024_huge", "IFFT", Form::spectrum, 1024, InputKind::huge},
    {"ifft_pow2_1024_subnormal", "IFFT", Form::spectrum, 1024, InputKind::tiny},
    {"ifft_pow2_1024_mixed_exponents", "IFFT", Form::spectrum, 1024, InputKind::mixed},
    {"ifft_pow2_1024_overflowing", "IFFT", Form::spectrum, 1024, InputKind::overflowing},
    {"ifft_even_1000_signed_zeros", "IFFT", Form::spectrum, 1000, InputKind::zeros},
    {"ifft_even_1000_huge", "IFFT", Form::spectrum, 1000, InputKind::huge},
    {"ifft_even_1000_subnormal", "IFFT", Form::spectrum, 1000, InputKind::tiny},
    {"ifft_even_1000_overflowing", "IFFT", Form::spectrum, 1000, InputKind::overflowing},
    {"ifft_odd_1001_signed_zeros", "IFFT", Form::spectrum, 1001, InputKind::zeros},
    {"ifft_odd_1001_huge", "IFFT", Form::spectrum, 1001, InputKind::huge},
    {"ifft_odd_1001_subnormal", "IFFT", Form::spectrum, 1001, InputKind::tiny},
    {"ifft_odd_1001_overflowing", "IFFT", Form::spectrum, 1001, InputKind::overflowing},
};

// The argument of a row: the values of its kind from a seed of its length,
// shaped as the row says.
inline refhost::Matrix argument(const Row &row) {
  refhost::Matrix m;
  const uint64_t seed = 0xD16E57u + static_cast<uint64_t>(row.n);
  if (row.form != Form::spectrum) {
    m.values = support::input_values(row.kind, static_cast<size_t>(row.n), seed);
    m.rows = row.form == Form::column ? row.n : 1;
    m.cols = row.form == Form::column ? 1 : row.n;
    return m;
  }
  const int np = row.n == 1 ? 1 : row.n / 2 + 1;
  m.rows = np;
  m.cols = 2;
  m.values = support::input_values(row.kind, 2 * static_cast<size_t>(np), seed);
  double &last = m.values.back();
  switch (row.last) {
    case LastImag::by_length:
      if (row.n % 2 == 0 || row.n == 1) {
        last = 0.0;
      } else if (last == 0.0 || std::isnan(last)) {
        last = 0x1.0p-1074;
      }
      break;
    case LastImag::negative_zero:
      last = -0.0;
      break;
    case LastImag::nan:
      last = std::nan("");
      break;
  }
  return m;
}

// Digest of one call: the status, the result's shape and every result bit.
// Returns false with *error set when the host could not make the call.
inline bool row_digest(refhost::Host &host, const Row &row, uint64_t *digest,
                       std::string *error) {
  refhost::Matrix result;
  refhost::host_reset_books(host);
  int32_t status = -1;
  if (refhost::host_call(host, row.function, argument(row), &result, &status, error) != 0)
    return false;
  support::Fnv1a64 h;
  h.add(static_cast<uint64_t>(static_cast<uint32_t>(status)));
  h.add(static_cast<uint64_t>(static_cast<uint32_t>(result.rows)));
  h.add(static_cast<uint64_t>(static_cast<uint32_t>(result.cols)));
  h.add(result.values.data(), result.values.size());
  *digest = h.value();
  return true;
}

}  // namespace digests

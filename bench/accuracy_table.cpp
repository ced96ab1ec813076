// Prints the accuracy tables of docs/accuracy.md (scripts/accuracy.sh puts
// them there): for each transform method and a range of lengths, the error
// of "FFT" and of "IFFT"("FFT"(x)) on a seeded random signal in [-1, 1),
// beside FFTW's error on the same signal.
//
// Reference: "FFT" against the tests' long-double direct DFT at a sample of
// bins (every bin up to n = 4096; beyond, 0, 1, n/2 and 253 bins drawn with
// a fixed seed); the round trip against n x, exactly, at every sample.
// Metrics (e the error of a value, X the reference):
//   max      max over the bins of |e_k|, divided by the largest |X| of the
//            whole spectrum (taken from FFTW's: its own error, 1e-15 or
//            less, does not matter in a denominator);
//   rms      sqrt(sum |e_k|^2 / sum |X_k|^2) over the bins;
//   per-bin  max over the bins of |e_k| / |X_k| ("FFT" only: n x_j can be
//            as small as the signal makes it).
// FFTW's forward transform has the exponent -, so its spectrum is
// conjugated to compare; its round trip is c2r of r2c, also unscaled.
//
// Usage: accuracy_table [module path]. Takes about a minute.
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/dft_oracle.h"
#include "tests/support/random_values.h"

namespace {

using oracle::cld;

struct Row {
  const char *method;
  int n;
};

// Lengths of each method up to 2^20 and 10^6; the test bounds in
// tests/module/accuracy_test.cpp come from rows of this table.
const Row kRows[] = {
    {"direct", 3},       {"direct", 15},       {"direct", 63},       {"direct", 99},
    {"power of two", 16}, {"power of two", 256}, {"power of two", 4096},
    {"power of two", 65536}, {"power of two", 262144}, {"power of two", 1048576},
    {"even length", 100}, {"even length", 1000}, {"even length", 10000},
    {"even length", 100000}, {"even length", 1000000},
    {"odd length", 101},  {"odd length", 1001},  {"odd length", 10001},
    {"odd length", 100001}, {"odd length", 999999},
};

struct Errors {
  long double max_err = 0, max_ref = 0, err2 = 0, ref2 = 0, per_bin = 0;
  void add(cld got, cld want) {
    const long double e = std::abs(got - want);
    max_err = std::max(max_err, e);
    err2 += e * e;
    ref2 += std::norm(want);
    if (std::abs(want) > 0) per_bin = std::max(per_bin, e / std::abs(want));
  }
  double max() const { return static_cast<double>(max_err / max_ref); }
  double rms() const { return static_cast<double>(sqrtl(err2 / ref2)); }
};

struct Measured {
  Errors fft, trip;
};

std::vector<int> bins_of(int n) {
  const int np = n / 2 + 1;
  if (n <= 4096) {
    std::vector<int> all(static_cast<size_t>(np));
    for (int k = 0; k < np; ++k) all[static_cast<size_t>(k)] = k;
    return all;
  }
  std::vector<int> bins = {0, 1, n / 2};
  for (int64_t k : support::random_indices(253, np, static_cast<uint64_t>(n))) bins.push_back(static_cast<int>(k));
  return bins;
}

// FFTW's half spectrum (conjugated to the exponent +) and its round trip.
void fftw_transforms(const std::vector<double> &x, std::vector<cld> *spectrum,
                     std::vector<double> *trip) {
  const int n = static_cast<int>(x.size());
  const int np = n / 2 + 1;
  double *in = fftw_alloc_real(static_cast<size_t>(n));
  fftw_complex *out = fftw_alloc_complex(static_cast<size_t>(np));
  fftw_plan forward = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  fftw_plan backward = fftw_plan_dft_c2r_1d(n, out, in, FFTW_ESTIMATE);
  for (int j = 0; j < n; ++j) in[j] = x[static_cast<size_t>(j)];
  fftw_execute(forward);
  spectrum->resize(static_cast<size_t>(np));
  for (int k = 0; k < np; ++k) (*spectrum)[static_cast<size_t>(k)] = cld(out[k][0], -out[k][1]);
  fftw_execute(backward);  // overwrites out, as c2r does
  trip->assign(in, in + n);
  fftw_destroy_plan(forward);
  fftw_destroy_plan(backward);
  fftw_free(in);
  fftw_free(out);
}

bool module_transforms(refhost::Host &host, const std::vector<double> &x, std::vector<cld> *spectrum,
                       std::vector<double> *trip) {
  refhost::Matrix argument;
  argument.rows = static_cast<int32_t>(x.size());
  argument.cols = 1;
  argument.values = x;
  refhost::Matrix result, back;
  std::string error;
  int32_t status = -1;
  if (refhost::host_call(host, "FFT", argument, &result, &status, &error) != 0 ||
      status != KELI_STATUS_OK)
    return false;
  if (refhost::host_call(host, "IFFT", result, &back, &status, &error) != 0 ||
      status != KELI_STATUS_OK)
    return false;
  if (back.values.size() != x.size()) return false;
  spectrum->resize(static_cast<size_t>(result.rows));
  for (size_t k = 0; k < spectrum->size(); ++k)
    (*spectrum)[k] = cld(result.values[2 * k], result.values[2 * k + 1]);
  *trip = back.values;
  return true;
}

void measure(const std::vector<double> &x, const std::vector<int> &bins,
             const std::vector<cld> &want, long double max_ref, const std::vector<cld> &spectrum,
             const std::vector<double> &trip, Measured *m) {
  const long double n = static_cast<long double>(x.size());
  m->fft.max_ref = max_ref;
  for (size_t i = 0; i < bins.size(); ++i) m->fft.add(spectrum[static_cast<size_t>(bins[i])], want[i]);
  for (size_t j = 0; j < x.size(); ++j) {
    const long double ref = n * x[j];
    m->trip.add(cld(trip[j]), cld(ref));
    m->trip.max_ref = std::max(m->trip.max_ref, std::abs(ref));
  }
}

std::string e(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1e", v);
  return text;
}

std::string ratio(double ours, double theirs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", ours / theirs);
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string path = argc > 1 ? argv[1] : KELIFFT_MODULE_PATH;
  refhost::Host host;
  std::string error;
  if (refhost::host_open(host, path, &error) != 0) {
    std::fprintf(stderr, "accuracy_table: %s\n", error.c_str());
    return 1;
  }

  std::vector<std::pair<Measured, Measured>> results;  // kelifft, FFTW
  for (const Row &row : kRows) {
    const std::vector<double> x = support::random_values(static_cast<size_t>(row.n), 7000 + row.n);
    const std::vector<int> bins = bins_of(row.n);
    std::vector<cld> want;
    for (int k : bins) want.push_back(oracle::dft_bin(x.data(), nullptr, row.n, +1, k));

    std::vector<cld> ours, theirs;
    std::vector<double> our_trip, their_trip;
    fftw_transforms(x, &theirs, &their_trip);
    if (!module_transforms(host, x, &ours, &our_trip)) {
      std::fprintf(stderr, "accuracy_table: the module failed at n = %d\n", row.n);
      return 1;
    }
    long double max_ref = 0;
    for (const cld &v : theirs) max_ref = std::max(max_ref, std::abs(v));
    Measured mine, fftw;
    measure(x, bins, want, max_ref, ours, our_trip, &mine);
    measure(x, bins, want, max_ref, theirs, their_trip, &fftw);
    results.emplace_back(mine, fftw);
    refhost::host_reset_books(host);
    std::fprintf(stderr, "n = %d done\n", row.n);
  }

  std::printf("\"FFT\" against the long-double DFT:\n\n");
  std::printf("| method | n | max kelifft | max FFTW | max ratio | rms kelifft | rms FFTW | per-bin kelifft | per-bin FFTW |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Errors &a = results[i].first.fft, &b = results[i].second.fft;
    std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", kRows[i].method, kRows[i].n,
                e(a.max()).c_str(), e(b.max()).c_str(), ratio(a.max(), b.max()).c_str(),
                e(a.rms()).c_str(), e(b.rms()).c_str(),
                e(static_cast<double>(a.per_bin)).c_str(), e(static_cast<double>(b.per_bin)).c_str());
  }
  std::printf("\n\"IFFT\"(\"FFT\"(x)) against n x:\n\n");
  std::printf("| method | n | max kelifft | max FFTW | max ratio | rms kelifft | rms FFTW |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Errors &a = results[i].first.trip, &b = results[i].second.trip;
    std::printf("| %s | %d | %s | %s | %s | %s | %s |\n", kRows[i].method, kRows[i].n,
                e(a.max()).c_str(), e(b.max()).c_str(), ratio(a.max(), b.max()).c_str(),
                e(a.rms()).c_str(), e(b.rms()).c_str());
  }
  refhost::host_close(host);
  return 0;
}

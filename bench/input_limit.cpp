// The largest input magnitude each length takes without overflow: the
// module's arithmetic forms intermediate values up to about the transform
// length times the input, so finite input of a large enough magnitude comes
// back as inf or nan. For each length this bisects on the magnitude M of a
// few inputs known to be hard (constant, alternating, random signs) and
// prints the smallest largest-M that still gives a finite result, for FFT
// and for IFFT. README's table of limits comes from this program.
//
//   input_limit [MODULE] [n ...]
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/random_values.h"

namespace {

// Largest M in [1, DBL_MAX] with finite(M), by bisection on the bit pattern
// (the predicate holds at 1 and is taken to hold below any M where it holds).
double largest_finite(const std::function<bool(double)> &finite) {
  uint64_t lo = std::bit_cast<uint64_t>(1.0);
  uint64_t hi = std::bit_cast<uint64_t>(std::numeric_limits<double>::max());
  if (finite(std::bit_cast<double>(hi))) return std::bit_cast<double>(hi);
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    (finite(std::bit_cast<double>(mid)) ? lo : hi) = mid;
  }
  return std::bit_cast<double>(lo);
}

bool all_finite(const std::vector<double> &v) {
  for (const double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string module = argc > 1 ? argv[1] : KELIFFT_MODULE_PATH;
  std::vector<long> lengths;
  for (int i = 2; i < argc; ++i) lengths.push_back(std::strtol(argv[i], nullptr, 10));
  if (lengths.empty())
    lengths = {2, 3, 6, 15, 99, 8, 1024, 65536, 1048576, 100, 1000, 100000, 1000000, 101, 1001, 100001, 1000001};

  refhost::Host host;
  std::string error;
  if (refhost::host_open(host, module, &error) != 0) {
    std::fprintf(stderr, "input_limit: %s\n", error.c_str());
    return 1;
  }
  auto call = [&](const char *name, const refhost::Matrix &argument) {
    refhost::Matrix result;
    host_reset_books(host);
    int32_t status = -1;
    if (refhost::host_call(host, name, argument, &result, &status, &error) != 0 ||
        status != KELI_STATUS_OK) {
      std::fprintf(stderr, "input_limit: %s failed\n", name);
      std::exit(1);
    }
    return result.values;
  };

  std::printf("%9s %12s %12s\n", "n", "FFT", "IFFT");
  for (const long n : lengths) {
    const auto count = static_cast<std::size_t>(n);
    const std::vector<double> noise = support::random_values(count, 7);
    // Signals: constant, alternating, random signs.
    std::vector<std::vector<double>> shapes(3, std::vector<double>(count));
    for (std::size_t j = 0; j < count; ++j) {
      shapes[0][j] = 1.0;
      shapes[1][j] = j % 2 == 0 ? 1.0 : -1.0;
      shapes[2][j] = noise[j] < 0 ? -1.0 : 1.0;
    }
    double fft_limit = std::numeric_limits<double>::max();
    for (const std::vector<double> &shape : shapes) {
      fft_limit = std::fmin(fft_limit, largest_finite([&](double m) {
        refhost::Matrix x{static_cast<int32_t>(count), 1, -1, true, shape};
        for (double &v : x.values) v *= m;
        return all_finite(call("FFT", x));
      }));
    }
    // Spectra of length n: np rows; the last imaginary part nonzero for odd n.
    const std::size_t np = count / 2 + 1;
    double ifft_limit = std::numeric_limits<double>::max();
    for (int kind = 0; kind < 3; ++kind) {
      ifft_limit = std::fmin(ifft_limit, largest_finite([&](double m) {
        refhost::Matrix s{static_cast<int32_t>(np), 2, -1, true, std::vector<double>(2 * np)};
        for (std::size_t k = 0; k < np; ++k) {
          const double sign = kind == 1 && k % 2 == 1 ? -1.0 : kind == 2 && noise[k] < 0 ? -1.0 : 1.0;
          s.values[2 * k] = sign * m;
          s.values[2 * k + 1] = k == 0 || (count % 2 == 0 && k == np - 1) ? 0.0 : sign * m;
        }
        return all_finite(call("IFFT", s));
      }));
    }
    std::printf("%9ld %12.2g %12.2g\n", n, fft_limit, ifft_limit);
    std::fflush(stdout);
  }
  return 0;
}

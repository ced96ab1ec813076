// A host of one's own, built against an installed kelifft: find_package(kelifft)
// gives kelifft::refhost, the reference host library, and the module's path.
//
//   own_host [MODULE]   prints the half spectrum of 1 2 3 4
#include <cstdio>
#include <string>

#include "refhost/refhost.h"

int main(int argc, char **argv) {
  const std::string module = argc > 1 ? argv[1] : KELIFFT_MODULE;
  refhost::Host host;
  std::string error;
  if (refhost::host_open(host, module, &error) != 0) {
    std::fprintf(stderr, "own_host: %s\n", error.c_str());
    return 1;
  }
  refhost::Matrix x;  // a 4 x 1 column
  x.rows = 4;
  x.cols = 1;
  x.values = {1, 2, 3, 4};
  refhost::Matrix spectrum;
  int32_t status = -1;
  if (refhost::host_call(host, "FFT", x, &spectrum, &status, &error) != 0) {
    std::fprintf(stderr, "own_host: %s\n", error.c_str());
    return 1;
  }
  // status 0; spectrum is 3 x 2: (10, 0), (-2.0000000000000004, -2), (-2, 0)
  if (status != KELI_STATUS_OK) {
    std::fprintf(stderr, "own_host: %s (status %d)\n", refhost::describe_status("FFT", status).c_str(), status);
    return 1;
  }
  for (int32_t k = 0; k < spectrum.rows; ++k)
    std::printf("%.17g %.17g\n", spectrum.values[2 * k], spectrum.values[2 * k + 1]);
  return 0;
}

// Prints the fingerprint and the digest of every row of the digest table for
// the target it was built for, in the format of output_digests.txt. Run by
// scripts/update_output_digests.sh for each target; not a test.
#include <cstdio>
#include <string>

#include "tests/module/output_digests.h"

int main() {
  refhost::Host host;
  std::string error;
  if (refhost::host_open(host, KELIFFT_MODULE_PATH, &error) != 0) {
    std::fprintf(stderr, "print_output_digests: %s\n", error.c_str());
    return 1;
  }
  std::printf("fingerprint %s %s\n", digests::kTarget,
              support::hex64(support::libm_fingerprint()).c_str());
  for (const digests::Row &row : digests::kRows) {
    uint64_t digest = 0;
    if (!digests::row_digest(host, row, &digest, &error)) {
      std::fprintf(stderr, "print_output_digests: %s: %s\n", row.name, error.c_str());
      return 1;
    }
    std::printf("%s %s %s\n", digests::kTarget, row.name, support::hex64(digest).c_str());
  }
  return 0;
}

// The verdict of the bit-for-bit tests: the production arrays against the
// frozen reference's, with the first differing element in the message.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/support/bits.h"

namespace reference {

// Every bit of got[0 .. count) equals want's; with nan_alike, any NaN matches
// any NaN (see support::first_bit_difference_nan_alike).
inline testing::AssertionResult same_bits(const char *what, const double *got,
                                          const double *want, size_t count, bool nan_alike) {
  const size_t i = nan_alike ? support::first_bit_difference_nan_alike(got, want, count)
                             : support::first_bit_difference(got, want, count);
  if (i == count) return testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "%s[%zu] of %zu: got %a (%016llx), reference %a (%016llx)",
                what, i, count, got[i], static_cast<unsigned long long>(support::bits(got[i])),
                want[i], static_cast<unsigned long long>(support::bits(want[i])));
  return testing::AssertionFailure() << text;
}

}  // namespace reference

// The tests' own answer to "is this build under AddressSanitizer" agrees with
// how the build was configured, for the compiler that built it: the sanitized
// checks that depend on it (leak checks of refused loads, the address-space
// limit that ASan cannot start under) must neither vanish under one compiler
// nor run where no sanitizer is.
#include <gtest/gtest.h>

#include "tests/support/address_sanitizer.h"

namespace {

TEST(AddressSanitizerDetection, AgreesWithTheBuild) {
#if defined(KELITEST_ADDRESS_SANITIZER)
  constexpr bool detected = true;
#else
  constexpr bool detected = false;
#endif
  EXPECT_EQ(detected, KELITEST_BUILT_SANITIZED != 0)
      << "the build " << (KELITEST_BUILT_SANITIZED ? "is" : "is not")
      << " sanitized, tests/support/address_sanitizer.h says otherwise";
}

}  // namespace

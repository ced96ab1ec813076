// Whether this program is built with AddressSanitizer: g++ defines
// __SANITIZE_ADDRESS__, clang answers through __has_feature only. A test that
// checks for the one compiler's way alone would silently lose its sanitized
// checks under the other.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KELITEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELITEST_ADDRESS_SANITIZER 1
#endif
#endif

// How deep the entries go into the caller's stack. The module keeps its
// tables on the stack (no heap beyond the scratch block) and promises at most
// 128 KB of it; an interpreter that runs programs on threads with small
// stacks would crash past that. Each call runs on a thread whose stack is
// filled with a pattern first; the deepest byte that no longer holds the
// pattern gives the depth. The module's share is the depth of a call that
// transforms, less that of a call the module refuses at its first check
// (the same host frames, almost none of the module's).
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/module/module_fixture.h"

namespace kelitest {
namespace {

using refhost::Matrix;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kModuleStackLimit = 128 * 1024;
constexpr size_t kThreadStack = 1024 * 1024;  // room for host, module and a fault
constexpr unsigned char kPattern = 0xA5;

void *run_job(void *job) {
  (*static_cast<std::function<void()> *>(job))();
  return nullptr;
}

// Bytes of stack `job` used on a fresh thread.
size_t stack_depth(std::function<void()> job) {
  std::vector<unsigned char> store(kThreadStack + 4096);
  const uintptr_t start = (reinterpret_cast<uintptr_t>(store.data()) + 4095) & ~uintptr_t{4095};
  unsigned char *stack = reinterpret_cast<unsigned char *>(start);
  std::memset(stack, kPattern, kThreadStack);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kThreadStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (created != 0) return SIZE_MAX;
  pthread_join(thread, nullptr);
  size_t untouched = 0;  // the stack grows down, towards `stack`
  while (untouched < kThreadStack && stack[untouched] == kPattern) ++untouched;
  return kThreadStack - untouched;
}

struct DepthRow {
  const char *why;
  const char *name;
  int n;
};

void PrintTo(const DepthRow &row, std::ostream *os) { *os << row.why; }

// Every method, at lengths where the tables are largest: the power-of-two
// passes that sweep with their rotations made ahead, and the chirp-z forms.
const DepthRow kRows[] = {
    {"fft_power_of_two_2p16", "FFT", 1 << 16},
    {"fft_power_of_two_2p20", "FFT", 1 << 20},
    {"fft_even_chirpz", "FFT", 10000},
    {"fft_odd_chirpz", "FFT", 100001},
    {"fft_direct", "FFT", 99},
    {"ifft_power_of_two_2p16", "IFFT", 1 << 16},
    {"ifft_even_chirpz", "IFFT", 10000},
    {"ifft_odd_chirpz", "IFFT", 100001},
    {"ifft_direct", "IFFT", 99},
};

class StackDepth : public ModuleTest, public ::testing::WithParamInterface<DepthRow> {};

TEST_P(StackDepth, ModuleStaysWithinItsShareOfTheStack) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer enlarges every frame";
  const DepthRow &row = GetParam();
  const Matrix argument = std::string(row.name) == "FFT" ? column(random_signal(row.n, 5))
                                                         : spectrum_of_length(row.n, 5);
  Matrix refused_argument;  // 2 x 3: neither a vector nor a spectrum, refused before any work
  refused_argument.rows = 2;
  refused_argument.cols = 3;
  refused_argument.values.assign(6, 1.0);

  int32_t refused_status = -1, status = -1;
  Matrix result;
  const size_t base =
      stack_depth([&] { refused_status = call(row.name, refused_argument, &result); });
  const size_t depth = stack_depth([&] { status = call(row.name, argument, &result); });
  ASSERT_NE(refused_status, KELI_STATUS_OK);
  ASSERT_EQ(status, KELI_STATUS_OK);
  ASSERT_LT(depth, kThreadStack) << "the pattern was overwritten to the end";
  // The refused call's message can take the host deeper than a short
  // transform goes (the direct method): then the module adds nothing.
  const size_t share = depth > base ? depth - base : 0;
  RecordProperty("module_stack_bytes", std::to_string(share));
  EXPECT_LE(share, kModuleStackLimit)
      << "the module used " << share << " bytes of stack beyond a refused call";
}

INSTANTIATE_TEST_SUITE_P(Methods, StackDepth, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.why); });

}  // namespace
}  // namespace kelitest

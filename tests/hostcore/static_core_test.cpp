// A host may keep its Core in a static of its own (the Octave package does),
// closed when the program exits or its library is unloaded: after the core's
// own statics, when the host's file was initialised first. This program's
// static Core is such a one: under AddressSanitizer a close that reached
// state already destroyed ends the run with an error after main returns.
#include <gtest/gtest.h>

#include <string>

#include "hostcore/host_core.h"

namespace hostcore_test {
namespace {

struct NoStorage final : hostcore::Storage {
  hostcore::Argument argument(int) noexcept override { return {}; }
  int32_t check_argument() noexcept override { return 0; }
  double *create_result(int32_t, int32_t) noexcept override { return nullptr; }
  double *result_data() noexcept override { return nullptr; }
  void *allocate_scratch(int64_t) noexcept override { return nullptr; }
  bool release_scratch(void *, std::string *) noexcept override { return false; }
  void served(const hostcore::ServiceCall &) noexcept override {}
  void message(const hostcore::Message &) noexcept override {}
};

// The storage first: it outlives the Core, which closes in its destructor.
struct StaticSession {
  NoStorage storage;
  hostcore::Core core;
};
StaticSession g_static_session;

TEST(StaticCore, StaysOpenUntilTheProgramExits) {
  g_static_session.core.storage = &g_static_session.storage;
  std::string error;
  ASSERT_EQ(hostcore::core_open(g_static_session.core, FAKE_MODULE_PATH, &error), 0) << error;
  EXPECT_EQ(hostcore::core_function(g_static_session.core, "SCRIPT"), 1);
}

}  // namespace
}  // namespace hostcore_test

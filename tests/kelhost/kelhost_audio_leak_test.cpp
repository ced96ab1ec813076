// A malformed Ogg Vorbis file on which libsndfile's reader loses what
// libvorbis allocated (5.8 KB, vorbis_info_init): kelhost refuses it with a
// sentence and exit 1. Sanitized, the leak is forgiven by name through
// fuzz/lsan.supp, which the build hands every test; without that, LeakSanitizer
// reports it and kelhost's exit code becomes the sanitizer's, and this test
// fails.
#include <gtest/gtest.h>

#include <string>

#include "tests/kelhost/run_kelhost.h"

namespace {

using namespace kelhosttest;

TEST(KelhostAudioLeak, MalformedOggIsRefusedWithoutALeakReport) {
  const Outcome run =
      run_program(KELHOST_PATH, {"fft", std::string(KELHOST_FIXTURES) + "/vorbis_leak.ogg"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err.rfind("kelhost: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

}  // namespace

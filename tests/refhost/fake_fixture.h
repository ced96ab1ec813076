// The fixture every refhost test that loads the fake module starts from: it
// holds a handle of its own on the fake library (so the fake can be
// configured before host_open), resets the fake, and closes the host after
// each test.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/fake_module.h"

namespace refhost_test {

using fake::Step;

inline refhost::Matrix column(std::vector<double> values) {
  refhost::Matrix m;
  m.rows = static_cast<int32_t>(values.size());
  m.cols = 1;
  m.values = std::move(values);
  return m;
}

inline uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline bool has_fault(const refhost::Host &host, const std::string &prefix) {
  for (const std::string &fault : host.faults_seen)
    if (fault.rfind(prefix, 0) == 0) return true;
  return false;
}

inline std::string all_faults(const refhost::Host &host) {
  std::string text;
  for (const std::string &fault : host.faults_seen) text += "\n  " + fault;
  return text;
}

class FakeModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(FAKE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    configure_ = reinterpret_cast<fake_configure_fn>(dlsym(handle_, "fake_configure"));
    script_ = reinterpret_cast<fake_script_fn>(dlsym(handle_, "fake_script"));
    observations_ = reinterpret_cast<fake_observations_fn>(dlsym(handle_, "fake_observations"));
    last_reference_ = reinterpret_cast<fake_last_reference_fn>(dlsym(handle_, "fake_last_reference"));
    ASSERT_TRUE(configure_ && script_ && observations_ && last_reference_);
    configure_(nullptr);
    script_(nullptr, 0);
  }

  void TearDown() override {
    refhost::host_close(host_);
    if (handle_ != nullptr) dlclose(handle_);
  }

  // Opens the fake with `config`; a failure stops the test.
  void open(const fake::Config &config = {}) {
    configure_(&config);
    std::string error;
    ASSERT_EQ(refhost::host_open(host_, FAKE_MODULE_PATH, &error), 0) << error;
  }

  // Runs `steps` as function "SCRIPT" of the fake; returns its status.
  int32_t run(const std::vector<Step> &steps, const refhost::Matrix &argument,
              refhost::Matrix *result = nullptr) {
    script_(steps.data(), static_cast<int>(steps.size()));
    refhost::Matrix ignored;
    std::string error;
    int32_t status = -1;
    EXPECT_EQ(refhost::host_call(host_, "SCRIPT", argument, result != nullptr ? result : &ignored,
                                 &status, &error),
              0)
        << error;
    return status;
  }

  std::vector<fake::Observation> seen() const {
    int count = 0;
    const fake::Observation *rows = observations_(&count);
    return std::vector<fake::Observation>(rows, rows + count);
  }

  refhost::Host host_;
  void *handle_ = nullptr;
  fake_configure_fn configure_ = nullptr;
  fake_script_fn script_ = nullptr;
  fake_observations_fn observations_ = nullptr;
  fake_last_reference_fn last_reference_ = nullptr;
};

}  // namespace refhost_test

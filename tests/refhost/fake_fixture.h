// The fixture every refhost test that loads the fake module starts from: it
// holds a handle of its own on the fake library (so the fake can be
// configured before host_open), resets the fake, and closes the host after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "refhost/refhost.h"
#include "tests/support/fake_controls.h"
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
    ASSERT_EQ(fake_controls_open(FAKE_MODULE_PATH, &fake_), "");
  }

  void TearDown() override {
    refhost::host_close(host_);
    fake_controls_close(&fake_);
  }

  // Opens the fake with `config`; a failure stops the test.
  void open(const fake::Config &config = {}) {
    fake_.configure(&config);
    std::string error;
    ASSERT_EQ(refhost::host_open(host_, FAKE_MODULE_PATH, &error), 0) << error;
  }

  // Runs `steps` as function "SCRIPT" of the fake; returns its status.
  int32_t run(const std::vector<Step> &steps, const refhost::Matrix &argument,
              refhost::Matrix *result = nullptr) {
    fake_.script(steps.data(), static_cast<int>(steps.size()));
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
    const fake::Observation *rows = fake_.observations(&count);
    return std::vector<fake::Observation>(rows, rows + count);
  }

  refhost::Host host_;
  FakeControls fake_;
};

}  // namespace refhost_test

// The fake module's "SCRIPT" run through a host core, for the fixtures that
// script the module and read what it observed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostcore/host_core.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_module.h"

// Runs `count` steps as "SCRIPT" through `core`; returns what each step
// observed. A call the core refuses fails the test.
inline std::vector<fake::Observation> run_core_script(hostcore::Core &core,
                                                      const FakeControls &fake,
                                                      const fake::Step *steps, int count) {
  fake.script(steps, count);
  std::string error;
  int32_t status = -1;
  EXPECT_EQ(hostcore::core_call(core, hostcore::core_function(core, "SCRIPT"), &status, &error), 0)
      << error;
  int observed = 0;
  const fake::Observation *rows = fake.observations(&observed);
  return std::vector<fake::Observation>(rows, rows + observed);
}

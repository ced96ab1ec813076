// The rows of the bit-for-bit kernel tests: every input kind in both
// directions, named "<kind>_<direction name>".
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/input_kinds.h"

namespace reference {

struct PinRow {
  std::string why;
  support::InputKind kind;
  int direction;  // +1 or -1
};

inline void PrintTo(const PinRow &row, std::ostream *os) { *os << row.why; }

// forward/inverse: how the kernel names its two directions ("forward",
// "split", ...).
inline std::vector<PinRow> pin_rows(const char *forward, const char *inverse) {
  std::vector<PinRow> rows;
  for (support::InputKind kind : support::kAllInputKinds) {
    rows.push_back({std::string(support::kind_name(kind)) + "_" + forward, kind, +1});
    rows.push_back({std::string(support::kind_name(kind)) + "_" + inverse, kind, -1});
  }
  return rows;
}

inline std::string pin_row_name(const testing::TestParamInfo<PinRow> &info) {
  return info.param.why;
}

}  // namespace reference

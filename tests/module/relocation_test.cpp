// A host may move matrix data whenever it creates a result or hands out a
// block. The entries fetch their pointers again after each such call; with
// the reference host relocating (and poisoning the old storage) every call of
// either function must give the same bits as without.
#include <string>
#include <vector>

#include "module_fixture.h"

namespace kelitest {
namespace {

using refhost::Matrix;

struct RelocationRow {
  std::string name;
  const char *function;
  Matrix argument;
};

void PrintTo(const RelocationRow &row, std::ostream *out) { *out << row.name; }

std::vector<RelocationRow> relocation_rows() {
  std::vector<RelocationRow> rows;
  // FFT at every method boundary; IFFT for each method's output length.
  for (int n : {2, 3, 4, 5, 6, 8, 16, 97, 98, 99, 100, 101, 102, 127, 128, 129, 1000}) {
    rows.push_back({"fft_n" + std::to_string(n), "FFT", column(random_signal(n, 12))});
  }
  for (const MethodCase &c : kMethods) {
    rows.push_back({"ifft_n" + std::to_string(c.n), "IFFT", spectrum_of_length(c.n, 22)});
  }
  rows.push_back({"ifft_one_row", "IFFT", spectrum({{-2.5, 0}})});
  return rows;
}

class Relocation : public ModuleTest, public ::testing::WithParamInterface<RelocationRow> {};

TEST_P(Relocation, ChangesNoBit) {
  const RelocationRow &row = GetParam();
  Matrix still, moved;
  ASSERT_EQ(call(row.function, row.argument, &still), KELI_STATUS_OK);
  host_.faults.relocate = true;
  ASSERT_EQ(call(row.function, row.argument, &moved), KELI_STATUS_OK);
  ASSERT_EQ(still.values.size(), moved.values.size());
  for (size_t i = 0; i < still.values.size(); ++i) {
    ASSERT_EQ(bits(still.values[i]), bits(moved.values[i])) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, Relocation, ::testing::ValuesIn(relocation_rows()),
                         [](const auto &info) { return info.param.name; });

}  // namespace
}  // namespace kelitest

// "FFT" and "IFFT" through the reference host against the whole calls
// composed from the frozen kernels (tests/reference/reference_entries.h), bit
// for bit: lengths of every method and its boundaries, every input kind. The
// fuzz target holds every small call to the same composition, so a step the
// composition leaves out or orders differently from the entries shows here
// first, on named rows, rather than as a fuzzer finding.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "tests/reference/reference_entries.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"

namespace kelitest {
namespace {

using support::InputKind;

struct EntryRow {
  std::string why;
  bool fft;
  InputKind kind;
};

void PrintTo(const EntryRow &row, std::ostream *os) { *os << row.why; }

std::vector<EntryRow> entry_rows() {
  std::vector<EntryRow> rows;
  for (InputKind kind : support::kAllInputKinds) {
    rows.push_back({std::string("fft_") + support::kind_name(kind), true, kind});
    rows.push_back({std::string("ifft_") + support::kind_name(kind), false, kind});
  }
  return rows;
}

// Transform lengths: each method on both sides of its boundaries, and a few
// longer ones of each.
const int kLengths[] = {
    2,    3,    4,    5,    6,    8,    16,   97,    98,    99,    100,  101,
    102,  127,  128,  129,  1000, 1001, 4095, 4096,  4097,  4098,  1 << 16,
};

// The coefficient rows of a length-n result: values of the row's kind, with
// the last imaginary part set so that the entry's length rule gives n (zero
// for even n, nonzero for odd n).
refhost::Matrix coefficients(InputKind kind, int n, uint64_t seed) {
  const int np = n / 2 + 1;
  refhost::Matrix m;
  m.rows = np;
  m.cols = 2;
  m.values = support::input_values(kind, 2 * static_cast<size_t>(np), seed);
  double &last = m.values.back();
  if (n % 2 == 0) {
    last = 0.0;
  } else if (!(last < 0.0 || last > 0.0)) {
    last = 0.5;
  }
  return m;
}

class ReferenceEntryTest : public ModuleTest, public testing::WithParamInterface<EntryRow> {};

TEST_P(ReferenceEntryTest, SameBitsAsComposedFromFrozenKernels) {
  const EntryRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (int n : kLengths) {
    refhost::Matrix argument;
    if (row.fft) {
      argument = column(support::input_values(row.kind, static_cast<size_t>(n), 700 + n));
    } else {
      argument = coefficients(row.kind, n, 800 + n);
    }
    refhost::Matrix result;
    ASSERT_EQ(call(row.fft ? "FFT" : "IFFT", argument, &result), KELI_STATUS_OK) << "n = " << n;
    std::vector<double> want(result.values.size(), 1.5);
    const int rc = row.fft ? reference::fft_entry(argument.values.data(), n, want.data())
                           : reference::ifft_entry(argument.values.data(), argument.rows, n,
                                                   want.data());
    ASSERT_EQ(rc, 0) << "n = " << n;
    ASSERT_EQ(result.values.size(), static_cast<size_t>(row.fft ? 2 * (n / 2 + 1) : n));
    ASSERT_TRUE(reference::same_bits("result", result.values.data(), want.data(), want.size(),
                                     nan_alike))
        << "n = " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReferenceEntryTest, testing::ValuesIn(entry_rows()),
                         [](const testing::TestParamInfo<EntryRow> &info) {
                           return info.param.why;
                         });

}  // namespace
}  // namespace kelitest

// The direct evaluators against their frozen straightforward copies, bit for
// bit: every angle the entries' direct methods use (all frequencies of every
// length below 100, and some beyond), odd angles, random and special values.
// A regrouped recurrence step or a reordered sum changes bits here. The
// batch forms, which the entries call, are held to the single forms.
#include "transform/direct_eval.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/reference/reference_kernels.h"
#include "tests/reference/same_bits.h"
#include "tests/support/input_kinds.h"

namespace {

using support::InputKind;

constexpr double kTwoPi = 6.283185307179586;  // 401921FB54442D18, as the entries write it

struct PinRow {
  const char *why;
  InputKind kind;
};

void PrintTo(const PinRow &row, std::ostream *os) { *os << row.why; }

const PinRow kRows[] = {
    {"random", InputKind::random},         {"signed_zeros", InputKind::zeros},
    {"sparse", InputKind::sparse},         {"huge", InputKind::huge},
    {"subnormal", InputKind::tiny},        {"mixed_exponents", InputKind::mixed},
    {"overflowing", InputKind::overflowing},
};

// Lengths: every n below 100 (the entries' direct method takes the odd ones),
// and a few beyond, where the recurrence runs longer.
std::vector<int> lengths() {
  std::vector<int> out;
  for (int n = 2; n < 100; ++n) out.push_back(n);
  for (int n : {128, 255, 1001}) out.push_back(n);
  return out;
}

// Angles of length n: k*(2 pi/n) for k = 0 .. n/2 as the entries form them,
// and angles no entry uses (negative, large, tiny, subnormal).
std::vector<double> angles(int n) {
  const double d = kTwoPi / static_cast<double>(n);
  std::vector<double> out;
  for (int k = 0; k <= n / 2; ++k) out.push_back(static_cast<double>(k) * d);
  for (double t : {-d, -3.0, 100.0, 1e6, 1e-9, 0x1.0p-1070, -0.0}) out.push_back(t);
  return out;
}

class DirectEvalPinTest : public testing::TestWithParam<PinRow> {};

TEST_P(DirectEvalPinTest, SingleFrequencyAsStraightforward) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (int n : lengths()) {
    const std::vector<double> x = support::input_values(row.kind, n, 100 + n);
    for (double theta : angles(n)) {
      double got[2] = {1.5, 1.5}, want[2] = {2.5, 2.5};
      dft_single_frequency(x.data(), n, theta, &got[0], &got[1]);
      reference::dft_single_frequency(x.data(), n, theta, &want[0], &want[1]);
      ASSERT_TRUE(reference::same_bits("(re, im)", got, want, 2, nan_alike))
          << "n = " << n << ", theta = " << theta;
    }
  }
}

// m coefficient rows of an odd length n = 2m - 1, angles t*(2 pi/n).
TEST_P(DirectEvalPinTest, SingleSampleAsStraightforward) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (int n : lengths()) {
    const int m = (n + 1) / 2;
    const std::vector<double> re = support::input_values(row.kind, m, 200 + n);
    const std::vector<double> im = support::input_values(row.kind, m, 300 + n);
    for (double theta : angles(n)) {
      double got[2] = {1.5, 1.5}, want[2] = {2.5, 2.5};
      idft_single_sample(re.data(), im.data(), m, theta, &got[0], &got[1]);
      reference::idft_single_sample(re.data(), im.data(), m, theta, &want[0], &want[1]);
      ASSERT_TRUE(reference::same_bits("(c, s)", got, want, 2, nan_alike))
          << "m = " << m << ", theta = " << theta;
    }
  }
}

// The batch forms, the path this CPU takes, the AVX2 and the SSE2 path, against
// the frozen single forms called in a loop: every count the entries pass
// (n/2 + 1 frequencies, samples 1 .. n/2), and counts that leave a block
// partly idle or span several blocks. A lane that leaks into another, an
// idle lane whose result is kept, or a block that starts at the wrong angle
// changes bits here.
using FrequenciesFn = void (*)(const double *, int, double, int, double *, double *);
using SamplesFn = void (*)(const double *, const double *, int, double, int, double *, int);

struct BatchPath {
  const char *why;
  FrequenciesFn frequencies;
  SamplesFn samples;
};

// The dispatched forms take AVX-512 where the CPU has it; the others pin
// the AVX2 and SSE2 paths whatever the CPU.
const BatchPath kBatchPaths[] = {
    {"dispatched", dft_frequencies, idft_samples},
    {"avx2", dft_frequencies_avx2, idft_samples_avx2},
    {"sse2", dft_frequencies_sse2, idft_samples_sse2},
};

// Counts: every frequency the entries take, and counts that fill the
// AVX-512 blocks of 1, 2, 4 and 7 vectors or leave a tail past each, or
// span two and three blocks of 7 (the samples' angles are one fewer than
// the count).
std::vector<int> batch_counts(int n) {
  std::vector<int> out = {n / 2 + 1};
  for (int c : {1, 2, 8, 9, 16, 17, 32, 33, 57, 113}) {
    if (c != n / 2 + 1) out.push_back(c);
  }
  return out;
}

TEST_P(DirectEvalPinTest, BatchFrequenciesAsSingleForms) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (const BatchPath &path : kBatchPaths) {
    for (int n : lengths()) {
      const std::vector<double> x = support::input_values(row.kind, n, 400 + n);
      const double d = kTwoPi / static_cast<double>(n);
      for (int count : batch_counts(n)) {
        std::vector<double> got_re(count, 1.5), got_im(count, 1.5);
        std::vector<double> want_re(count), want_im(count);
        path.frequencies(x.data(), n, d, count, got_re.data(), got_im.data());
        for (int k = 0; k < count; ++k)
          reference::dft_single_frequency(x.data(), n, static_cast<double>(k) * d, &want_re[k],
                                          &want_im[k]);
        ASSERT_TRUE(reference::same_bits("re", got_re.data(), want_re.data(), count, nan_alike))
            << path.why << ", n = " << n << ", count = " << count;
        ASSERT_TRUE(reference::same_bits("im", got_im.data(), want_im.data(), count, nan_alike))
            << path.why << ", n = " << n << ", count = " << count;
      }
    }
  }
}

// y of length len = 2 count - 1 as the entry lays it out; y[0] is not
// written by the batch and must keep its value.
TEST_P(DirectEvalPinTest, BatchSamplesAsSingleForms) {
  const PinRow &row = GetParam();
  const bool nan_alike = support::may_give_nan(row.kind);
  for (const BatchPath &path : kBatchPaths) {
    for (int n : lengths()) {
      const int m = (n + 1) / 2;
      const std::vector<double> re = support::input_values(row.kind, m, 500 + n);
      const std::vector<double> im = support::input_values(row.kind, m, 600 + n);
      const double d = kTwoPi / static_cast<double>(n);
      for (int count : batch_counts(n)) {
        const int len = 2 * count - 1;
        std::vector<double> got(len, 1.5), want(len, 1.5);
        path.samples(re.data(), im.data(), m, d, count, got.data(), len);
        for (int t = 1; t < count; ++t)
          reference::idft_single_sample(re.data(), im.data(), m, static_cast<double>(t) * d,
                                        &want[t], &want[len - t]);
        ASSERT_TRUE(reference::same_bits("y", got.data(), want.data(), len, nan_alike))
            << path.why << ", m = " << m << ", count = " << count;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DirectEvalPinTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<PinRow> &info) {
                           return std::string(info.param.why);
                         });

}  // namespace

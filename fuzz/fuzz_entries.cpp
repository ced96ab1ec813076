// Fuzzes "FFT" and "IFFT" through the reference host: the input chooses the
// function, the argument's shape (0, 1, negative, huge), type code and
// presence, its values (NaN, infinities, subnormals, huge, any bit pattern),
// relocation on or off, how large a block the host hands out, and one host
// service that fails. About one input in kLongCallEvery (picked by a hash of
// the whole input, so no byte is consumed and every seed decodes as before)
// instead transforms a vector longer than 2^16, up to 2^20, of generated
// values. Every call must
//   - return a status the function documents, the very one its argument
//     checks and the failing service call for;
//   - on status 0, give every value the frozen kernels' composition of the
//     same call gives (tests/reference/reference_entries.h), bit for bit but
//     for NaN payloads, up to kCompareAlways and for the long calls, and for
//     one other call in kCompareEvery; write the whole result (no value left
//     as the host's unfilled pattern that the input does not explain) and
//     store the exact zeros of the real frequencies;
//   - on any other status, write nothing into a result it created;
//   - release its scratch block, and give the host no fault (no stale or
//     out-of-block write, double free, unknown block, ...);
//   - touch nothing outside its buffers (AddressSanitizer).
// A broken rule aborts with a message, which libFuzzer reports as a crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "refhost/refhost.h"
#include "tests/reference/reference_entries.h"
#include "tests/support/bits.h"

namespace {

[[noreturn]] void broken(const std::string &what, const std::string &detail) {
  std::fprintf(stderr, "fuzz_entries: %s (%s)\n", what.c_str(), detail.c_str());
  std::abort();
}

using support::bits;

// Every status-0 call up to this length is held to the reference, which
// costs about as much again as the call; the longer calls (up to 2^16 points
// here) would spend the run in it.
constexpr int64_t kCompareAlways = 4096;
// Of the longer calls, one in this many is held to it too.
constexpr uint64_t kCompareEvery = 16;
// One input in this many is a long call. Under the sanitizers a long call
// and its reference take 0.1 to 3 s, ordinary calls about 0.13 ms: at
// this rate the long calls take a quarter to a third of a run (libFuzzer runs
// some inputs more than once), and a one-minute run makes ten or so besides
// the seeds that are long calls.
constexpr uint64_t kLongCallEvery = 65536;

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;

// Whether the arithmetic may pass the unfilled pattern on from this value: a
// NaN keeps its payload through sums and products, comes out quieted (the
// quiet bit set) when it went in signalling, and changes sign where a value
// is negated. So a NaN whose quieted form, either sign, is the pattern may
// come out as the pattern although the module wrote it.
bool may_become_unfilled(double v) {
  return ((bits(v) | kQuietBit) & ~kSignBit) == (refhost::kUnfilledResult & ~kSignBit);
}

// FNV-1a of the whole input: picks the rare long calls and seeds their values.
uint64_t input_hash(const uint8_t *data, size_t size) {
  uint64_t h = 0xcbf29ce484222325u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3u;
  return h;
}

// The long calls' values: splitmix64, cheap beside the transform.
uint64_t next_random(uint64_t *state) {
  uint64_t z = (*state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// A transform length in (2^16, 2^20] whose largest power-of-two transform
// has at most 2^19 points: a power of two up to 2^20 (its complex transform
// has half the length) in a quarter of the calls, else an even length up to
// 2^19 (chirp-z of n/2 in E) or an odd one up to 2^18 (chirp-z of n in 2E),
// spread evenly over the logarithm so that the shorter (cheaper) ones come
// as often as the longer. An odd length near 2^20, chirp-z in 2^21 points,
// took 20 s with its reference under the sanitizers on a busy machine, the
// fuzzer's timeout.
int64_t long_length(uint64_t *state) {
  const uint64_t r = next_random(state);
  if (r % 4 == 0) return int64_t{1} << (17 + (r >> 2) % 4);
  const bool odd = ((r >> 2) & 1) != 0;
  const int top = odd ? 18 : 19;
  const double u = static_cast<double>(next_random(state) >> 11) * 0x1.0p-53;  // [0, 1)
  const auto n = static_cast<int64_t>(std::exp2(16.0 + (top - 16) * u));
  if (odd) return std::clamp<int64_t>(n | 1, (int64_t{1} << 16) + 1, (int64_t{1} << top) - 1);
  return std::clamp<int64_t>(n & ~int64_t{1}, (int64_t{1} << 16) + 2, int64_t{1} << top);
}

// Makes `a` a long call of `fft` with transform length n: a row or column of
// n values, or the n/2 + 1 coefficient rows whose last imaginary part gives
// n, numeric and present (the argument checks are the short calls' work).
// The values are random in [-1, 1) with the decoded ones (specials included)
// laid over their start.
void make_long_call(bool fft, int64_t n, uint64_t *state, refhost::Matrix *a) {
  const bool column = (next_random(state) & 1) != 0;
  a->rows = static_cast<int32_t>(fft ? (column ? n : 1) : n / 2 + 1);
  a->cols = static_cast<int32_t>(fft ? (column ? 1 : n) : 2);
  a->type = -1;
  a->has_data = true;
  const std::vector<double> decoded = a->values;
  a->values.resize(static_cast<size_t>(a->rows) * static_cast<size_t>(a->cols));
  for (double &v : a->values)
    v = static_cast<double>(next_random(state) >> 11) * 0x1.0p-52 - 1.0;
  std::copy_n(decoded.begin(), std::min(decoded.size(), a->values.size()), a->values.begin());
  if (!fft) a->values.back() = n % 2 == 1 ? 0.5 : 0.0;
}

double pick_value(FuzzedDataProvider &in) {
  switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return std::numeric_limits<double>::denorm_min() * in.ConsumeIntegral<uint16_t>();
    case 4: return std::numeric_limits<double>::max() / (1 + in.ConsumeIntegral<uint8_t>());
    case 5: return 0.0;
    case 6: return -0.0;
    case 7: return std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
    default: return in.ConsumeFloatingPointInRange<double>(-1e3, 1e3);
  }
}

// Dimensions: mostly small, sometimes on an edge.
int32_t pick_dimension(FuzzedDataProvider &in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return -1 - in.ConsumeIntegral<uint8_t>();
    case 4: return std::numeric_limits<int32_t>::min();
    case 5: return (1 << 30) + in.ConsumeIntegral<uint8_t>();
    case 6: return in.ConsumeIntegralInRange<int32_t>(97, 260);
    case 7: return in.ConsumeIntegralInRange<int32_t>(1000, 1 << 14);
    default: return in.ConsumeIntegralInRange<int32_t>(0, 40);
  }
}

enum Fault { kNone, kRefuse, kNoResult, kNoBlock, kLostArgument, kLostResult, kFaultCount };

refhost::Faults faults_for(Fault fault, bool relocate) {
  refhost::Faults f;
  f.refuse_argument = fault == kRefuse;
  f.fail_create_result = fault == kNoResult;
  f.fail_alloc = fault == kNoBlock;
  f.null_refetch = fault == kLostArgument;
  f.null_result_data = fault == kLostResult;
  f.relocate = relocate;
  return f;
}

// The status the argument checks and the failing service call for, or -1
// when the call gets past them (a transform runs and the block limit decides
// between 0 and 1).
int32_t expected_status(bool fft, const refhost::Matrix &a, Fault fault, int64_t max_block_bytes,
                        int64_t *length) {
  if (!a.has_data) return KELI_STATUS_NO_DATA;
  if (a.type >= 0) return KELI_STATUS_NOT_NUMERIC;
  int64_t n = 0;
  if (fft) {
    n = std::max(a.rows, a.cols);
    if (std::min(a.rows, a.cols) != 1 || n < 2) return KELI_STATUS_SHAPE;
    if (fault == kRefuse) return KELI_STATUS_REFUSED;
  } else {
    if (a.cols != 2) return KELI_STATUS_SHAPE;
    if (fault == kRefuse) return KELI_STATUS_REFUSED;
    if (a.rows < 1) return KELI_STATUS_SHAPE;
    const auto nonzero = [](double v) { return v < 0.0 || v > 0.0; };
    const double last = a.values[2 * static_cast<size_t>(a.rows) - 1];
    if (a.rows == 1 && nonzero(last)) return KELI_STATUS_SHAPE;
    n = a.rows == 1 ? 1 : 2 * int64_t{a.rows} - (nonzero(last) ? 1 : 2);
  }
  *length = n;
  const int64_t result_bytes = (fft ? (n / 2 + 1) * 2 : n) * 8;
  if (fault == kNoResult || result_bytes > max_block_bytes) return KELI_STATUS_NO_MEMORY;
  if (!fft && n == 1) return fault == kLostArgument ? KELI_STATUS_NO_DATA : KELI_STATUS_OK;
  return -1;
}

refhost::Host *open_host() {
  static refhost::Host host;
  static bool opened = false;
  if (!opened) {
    std::string error;
    if (refhost::host_open(host, KELIFFT_MODULE_PATH, &error) != 0) broken("host_open failed", error);
    opened = true;
  }
  return &host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  refhost::Host &host = *open_host();
  const bool fft = in.ConsumeBool();
  const char *name = fft ? "FFT" : "IFFT";

  refhost::Matrix a;
  a.has_data = in.ConsumeIntegralInRange<int>(0, 15) != 0;
  a.type = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? in.ConsumeIntegralInRange<int32_t>(0, 9)
                                                      : -1 - in.ConsumeIntegral<uint8_t>();
  a.rows = pick_dimension(in);
  a.cols = pick_dimension(in);
  const int64_t count = a.rows > 0 && a.cols > 0 ? int64_t{a.rows} * a.cols : 0;
  // A shape too large to hold goes with an argument that has no data.
  if (count > (int64_t{1} << 16)) a.has_data = false;
  if (a.has_data) {
    a.values.resize(static_cast<size_t>(count));
    const double fill = pick_value(in);
    for (double &v : a.values) v = in.remaining_bytes() != 0 ? pick_value(in) : fill;
  }
  const Fault fault = static_cast<Fault>(in.ConsumeIntegralInRange<int>(0, kFaultCount - 1));
  host.faults = faults_for(fault, in.ConsumeBool());
  // Sometimes a host with little memory: the result or the block may not fit.
  host.max_block_bytes =
      in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegralInRange<int64_t>(0, 1 << 18)
                                                : int64_t{1} << 31;
  uint64_t state = input_hash(data, size);
  const bool long_call = next_random(&state) % kLongCallEvery == 0;
  if (long_call) {
    make_long_call(fft, long_length(&state), &state, &a);
    // Short inputs leave the host small (its draw reads 0 once the bytes are
    // used up), which would end nearly every long call before its transform.
    host.max_block_bytes = int64_t{1} << 31;
  }
  const bool compare_longer = next_random(&state) % kCompareEvery == 0;

  int64_t n = 0;
  const int32_t expected = expected_status(fft, a, fault, host.max_block_bytes, &n);

  refhost::host_reset_books(host);
  refhost::Matrix result;
  std::string error;
  int32_t status = -1;
  const int called = refhost::host_call(host, name, a, &result, &status, &error);
  const std::string call = std::string(name) + " of " + std::to_string(a.rows) + " x " +
                           std::to_string(a.cols) + ", type " + std::to_string(a.type) +
                           (a.has_data ? "" : ", no data") + ", fault " + std::to_string(fault) +
                           ", block limit " + std::to_string(host.max_block_bytes) +
                           ": status " + std::to_string(status);

  if (called != 0) broken("the host refused the call", error);
  if (expected >= 0 && status != expected)
    broken("status " + std::to_string(expected) + " expected", call);
  if (expected < 0) {
    // Past the checks and with the result created: the failing service
    // decides, else the block limit (status 1) or success.
    const bool small_host = host.max_block_bytes < (int64_t{1} << 31);
    bool allowed = false;
    switch (fault) {
      case kNoBlock: allowed = status == KELI_STATUS_NO_MEMORY; break;
      case kLostResult: allowed = status == KELI_STATUS_NO_MEMORY; break;
      case kLostArgument:
        allowed = status == KELI_STATUS_NO_DATA || (small_host && status == KELI_STATUS_NO_MEMORY);
        break;
      default:
        allowed = status == KELI_STATUS_OK || (small_host && status == KELI_STATUS_NO_MEMORY);
    }
    if (!allowed) broken("undocumented status for this call", call);
  }

  if (!host.faults_seen.empty()) broken("the host saw a fault: " + host.faults_seen.front(), call);
  if (host.live_scratch != 0 || host.unreleased_scratch != 0)
    broken("scratch block not released", call);
  for (const refhost::Message &m : host.messages)
    if (status != KELI_STATUS_KERNEL || m.code_a != KELI_MSG_KERNEL_A || m.code_b != KELI_MSG_KERNEL_B)
      broken("unexpected message", call);

  if (status == KELI_STATUS_OK) {
    const int64_t rows = fft ? n / 2 + 1 : n;
    const int64_t cols = fft ? 2 : 1;
    if (result.rows != rows || result.cols != cols) broken("result of the wrong shape", call);
    const size_t written = result.values.size();
    std::vector<double> want;
    if (n <= kCompareAlways || long_call || compare_longer) {
      want.assign(written, 0.0);
      const int rc = fft ? reference::fft_entry(a.values.data(), static_cast<int>(n), want.data())
                         : reference::ifft_entry(a.values.data(), a.rows, static_cast<int>(n),
                                                 want.data());
      if (rc != 0) broken("the reference refused the call: code " + std::to_string(rc), call);
    }
    const bool input_may_give_unfilled =
        std::any_of(a.values.begin(), a.values.end(), may_become_unfilled);
    for (size_t i = 0; i < written; ++i) {
      const double v = result.values[i];
      // The pattern is written when the reference gives it there, or, where
      // the NaN payloads may differ (below), when the input carries it.
      if (bits(v) == refhost::kUnfilledResult && !input_may_give_unfilled &&
          (want.empty() || bits(want[i]) != bits(v)))
        broken("result not wholly written: value " + std::to_string(i), call);
    }
    // NaN matches NaN whatever its payload and sign: where NaNs meet, which
    // payload a sum or product passes on is the first operand's, and the
    // compiler may swap the operands of a commutative operation (and the
    // vector kernels order them otherwise than the frozen loops). Every
    // other bit, infinities and the signs of zeros included, must agree.
    if (!want.empty()) {
      const size_t i = support::first_bit_difference_nan_alike(result.values.data(), want.data(),
                                                               written);
      if (i != written) {
        char detail[160];
        std::snprintf(detail, sizeof detail,
                      "value %zu of %zu: %a (%016llx), reference %a (%016llx)", i, written,
                      result.values[i],
                      static_cast<unsigned long long>(bits(result.values[i])), want[i],
                      static_cast<unsigned long long>(bits(want[i])));
        broken(std::string("result differs from the frozen kernels' (") + detail + ")", call);
      }
    }
    if (fft) {
      if (bits(result.values[1]) != 0) broken("DC imaginary part is not +0.0", call);
      if (n % 2 == 0 && bits(result.values.back()) != 0)
        broken("Nyquist imaginary part is not +0.0", call);
    }
  } else {
    for (double v : result.values)
      if (bits(v) != refhost::kUnfilledResult) broken("a failed call wrote into its result", call);
  }
  return 0;
}

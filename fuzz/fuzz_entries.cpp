// Fuzzes "FFT" and "IFFT" through the reference host: the input chooses the
// function, the argument's shape (0, 1, negative, huge), type code and
// presence, its values (NaN, infinities, subnormals, huge, any bit pattern),
// relocation on or off, how large a block the host hands out, and one host
// service that fails. Every call must
//   - return a status the function documents, the very one its argument
//     checks and the failing service call for;
//   - on status 0, write the whole result (no value left as the host's
//     unfilled pattern) and store the exact zeros of the real frequencies;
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
#include "tests/support/bits.h"

namespace {

[[noreturn]] void broken(const std::string &what, const std::string &detail) {
  std::fprintf(stderr, "fuzz_entries: %s (%s)\n", what.c_str(), detail.c_str());
  std::abort();
}

using support::bits;

// The unfilled pattern is a NaN whose payload survives arithmetic; an input
// that carries it (either sign) could come out as if never written.
bool looks_unfilled(double v) {
  return (bits(v) & ~(uint64_t{1} << 63)) == (refhost::kUnfilledResult & ~(uint64_t{1} << 63));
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
    case 7: {
      const double v = std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
      return looks_unfilled(v) ? 1.0 : v;
    }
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
    for (double v : result.values)
      if (bits(v) == refhost::kUnfilledResult) broken("result not wholly written", call);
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

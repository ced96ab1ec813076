// Power and logarithm that report failures by code instead of trapping, and
// two integer helpers.
#pragma once

// Error codes of guarded_pow, written through err on every call.
enum {
  kPowOk = 0,        // the power was formed (underflow gives +0.0)
  kPowOverflow = 1,  // |result| would exceed the largest double
  kPowNegative = 2,  // negative base, exponent not an integer below 2^31 - 1
  kPowZero = 3,      // zero base, exponent not positive
};

// x^y; on a nonzero *err the host error value instead of the power.
[[nodiscard]] double guarded_pow(double x, double y, int *err);

// ln x for x > 0; otherwise raises the overflow flag and returns a NaN.
[[nodiscard]] double guarded_log(double x);

// x^y for a positive finite x with y*ln x inside the overflow limits.
[[nodiscard]] double pow_core(double x, double y);

[[nodiscard]] constexpr int max_int(int a, int b) { return a > b ? a : b; }
[[nodiscard]] constexpr int min_int(int a, int b) { return a < b ? a : b; }

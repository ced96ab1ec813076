// The entries of the built-ins "FFT" and "IFFT". Each takes a pointer to the
// host's argument reference and returns a status code (KELI_STATUS_*).
#pragma once

#include <cstdint>

extern "C" int32_t fft_function(const int32_t *argument_reference);
extern "C" int32_t ifft_function(const int32_t *argument_reference);

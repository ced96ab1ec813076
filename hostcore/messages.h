// The hosts' one wording of what the module reports, in English. Shared by
// the reference host, kelhost and the Octave package, so that every host
// says the same sentence for the same status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostcore {

// English for a status of "FFT" or "IFFT", without the code:
// "FFT needs one real vector of at least 2 values".
std::string describe_status(const std::string &function, int32_t status);

// English for a message pair the module raised through host_note or
// host_fatal: the kernel failure, no memory for the registration tables.
std::string describe_message(int32_t code_a, int32_t code_b);

// The sentence for IFFT's result of `made` values from `rows` coefficient
// rows when the caller wanted `wanted` values: what the module makes from
// rows, and why the wanted length cannot come back.
std::string length_mismatch(std::size_t wanted, std::size_t made, std::size_t rows);

// The sentence for a finite input whose transform of length n (n >= 1) came
// back with inf or nan: the input's largest magnitude and about the largest
// the module takes at n (input_limit.h).
std::string overflow_sentence(const std::string &function, double largest_input, std::size_t n);

}  // namespace hostcore

// The hosts' one wording of what the module reports, in English. Shared by
// the reference host, kelhost and the Octave bridge, so that every host says
// the same sentence for the same status.
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

// English for a status of "FFT" or "IFFT", without the code:
// "FFT needs one real vector of at least 2 values".
std::string describe_status(const std::string &function, int32_t status);

// English for a message pair the module raised through host_note or
// host_fatal: the kernel failure, no memory for the registration tables.
std::string describe_message(int32_t code_a, int32_t code_b);

}  // namespace refhost

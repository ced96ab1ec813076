// The static records the host reads: the image-information block that
// mcn_main returns, the module table, the module control block and the two
// function-definition records. Packed, constant-initialised: loading the
// library runs nothing of ours.
#pragma once

#include <cstdint>

#include "host/host_abi.h"

// The first of the two function-definition records ("FFT", then "IFFT"),
// KELI_DEF_SIZE bytes apart.
const void *first_function_definition();

// The image-information block.
const void *image_information_block();

// The bridge stubs: the module's only way to its host. Each stub marks its
// service group as used, then hands its arguments unchanged to the host
// routine of its group and service, with the group, the service and the
// group's table in front. The stubs check nothing; the callers judge results.
#pragma once

#include <cstdint>

// Delivers the argument's shape, type code (negative: numeric) and values.
void host_get_argument(int32_t argument, int32_t *rows, int32_t *cols, int32_t *type,
                       double **data);
// Nonzero when the function must refuse the argument.
[[nodiscard]] int32_t host_check_argument(int32_t argument);
// Creates result `number`; its values, or null when it cannot be created.
[[nodiscard]] double *host_create_result(int32_t number, int32_t rows, int32_t cols);
// The values of result `number`, wherever they are now.
[[nodiscard]] double *host_result_data(int32_t number);
// Stores a new block of byte_count bytes, or null, into *block.
void host_alloc(double **block, int32_t byte_count);
// Releases the block that host_alloc stored into *block.
void host_free(double **block);
// Raises a message; control comes back.
void host_note(int32_t code_a, int32_t code_b);
// Raises a fatal message; control may come back.
void host_fatal(int32_t code_a, int32_t code_b);

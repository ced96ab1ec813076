// Inside the reference host: its Storage for the host core, as one heap
// record per open Host, shared by the matrix storage, the service books and
// host_call. Not part of the refhost API.
//
// Glossary: a *grave* is storage the host moved matrix values (or a freed
// scratch block) away from; it stays allocated and poisoned until the end of
// the call, so that a read through the old pointer yields kStalePoison (or
// trips AddressSanitizer) and a write through it is found afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/block_pool.h"
#include "hostcore/host_core.h"
#include "refhost/refhost.h"

namespace refhost {

// A scratch block the host handed out: its own malloc block, or, with the
// fills off, one of the pool's.
struct Block {
  void *data = nullptr;
  std::size_t bytes = 0;
  bool pooled = false;
};

// Storage the host moved values away from, or a released scratch block: a
// malloc block, or the values of a result held in place (then `held` owns
// `data`).
struct Grave {
  void *data = nullptr;
  std::size_t bytes = 0;
  const char *what = "";
  std::vector<double> held;
};

// A matrix's values as the module sees them during one call. They sit in a
// malloc block of exactly `count` values, or, for a call in place (a host
// that trusts the module: no fills, no relocation), where a caller of
// host_call has them: the argument in the caller's matrix (`borrowed`), the
// result in `held`, which host_call hands over instead of copying it.
struct Values {
  double *values = nullptr;  // null: no storage (argument without data, no result yet)
  std::size_t count = 0;
  int32_t rows = 0;
  int32_t cols = 0;
  bool borrowed = false;     // the caller's argument: neither freed nor buried
  std::vector<double> held;  // the result in place: values == held.data()
};

struct HostState final : hostcore::Storage {
  explicit HostState(Host &owner) : host(&owner) {}

  // What the core asks of the storage (services.cpp).
  hostcore::Argument argument(int fetch) noexcept override;
  int32_t check_argument() noexcept override;
  double *create_result(int32_t rows, int32_t cols) noexcept override;
  double *result_data() noexcept override;
  void *allocate_scratch(int64_t bytes) noexcept override;
  bool release_scratch(void *block, std::string *why) noexcept override;
  bool grant_table(int32_t bytes) noexcept override;
  void served(const ServiceCall &call) noexcept override;
  void message(const Message &message) noexcept override;

  Host *host = nullptr;

  // The call in progress.
  bool in_call = false;
  int32_t argument_type = -1;
  bool in_place = false;             // the call's matrices stay where the caller has them
  std::vector<double> spare_values;  // the caller's previous result, whose storage
                                     // a result in place takes over
  Values argument_values;
  Values result;
  std::vector<Block> scratch;  // live host_alloc blocks
  // Scratch with the fills off: kept between calls, released at host_close
  // (the HostState's end). With the fills on every block is its own malloc
  // block, so that AddressSanitizer sees an overrun at its exact end.
  hostcore::BlockPool pool;
  std::vector<Grave> graves;   // poisoned until the end of the call
};

// storage.cpp: matrix values, relocation, graves and scratch.
[[nodiscard]] bool store_argument(HostState &state, const Matrix &argument);
// The call's result into *result: handed over when held in place, else copied.
void hand_over_result(HostState &state, Matrix *result);
void relocate(HostState &state, Values &values, const char *what);
// Buries a malloc block, or the values `held` owns when it is not empty.
void bury(HostState &state, void *data, std::size_t bytes, const char *what,
          std::vector<double> held = {});
// Buries a matrix's storage (a borrowed argument is only let go of) and
// leaves `values` without storage.
void bury_values(HostState &state, Values &values, const char *what);
// End of a call: checks graves, frees scratch still live; returns the number freed.
int finish_call(HostState &state);
void fill_pattern(void *data, std::size_t bytes, uint64_t pattern);
[[nodiscard]] bool pattern_intact(const void *data, std::size_t bytes, uint64_t pattern);

}  // namespace refhost

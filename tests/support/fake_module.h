// A scriptable stand-in for a module, to test the reference host without the
// real one. The library exports mcn_main like a module, plus three control
// functions that a test reaches with dlsym on its own handle of the library:
//
//   fake_configure(config)   how the records look and how module_query behaves;
//                            call before host_open (a null config restores the
//                            well-formed default)
//   fake_script(steps, n)    what function 1 ("SCRIPT") does when called
//   fake_observations(&n)    what the script saw, one row per step
//
// Built with FAKE_FAILING_KELIFFT defined, the same library is kelhost's module
// that fails on purpose: it registers "FFT" and "IFFT" (one argument, one
// result each) and comes loaded with two scripts for the paths of a host that
// the real module never takes:
//   "FFT"  raises the kernel-failure message and returns status 101;
//   "IFFT" takes a scratch block, never releases it and returns 0, which the
//          host books as misbehaviour.
//
// The fake's stubs do what a module's must: set the group's use mark, take the
// routine from the service directory and hand it group, service, the table
// and the arguments.
#pragma once

#include <cstdint>

#include "host/host_abi.h"

namespace fake {

struct Config {
  uint32_t magic = KELI_MAGIC;
  int32_t alloc_flags = KELI_ALLOC_FLAGS;
  bool bad_key = false;            // one character of the key text wrong
  bool null_image = false;         // mcn_main returns null
  bool null_module_table = false;
  bool null_control_block = false;
  bool null_query = false;
  bool null_notice = false;
  bool full_width_texts = false;   // every text field filled to its width, no NUL
  bool static_definitions = false; // module_query(1) returns a table not from the host allocator
  int32_t short_entry_table = 0;   // nonzero: the entry table is this many bytes
  uint32_t function_count = 2;     // as the definition table claims
  bool kelifft_names = false;      // "FFT" and "IFFT", each 1 argument and 1 result;
                                   // function 2 then runs the second script
};

enum Op : int32_t {
  kGetArgument,     // a: data slot; observes rows, cols, type, data pointer in i[0..3]
  kCheckArgument,   // observes the result in i[0]
  kCreateResult,    // (a, b, c) = (result number, rows, cols); observes the pointer
  kResultData,      // a: result number; observes the pointer
  kAlloc,           // a: scratch slot, b: byte count; observes the stored pointer
  kFree,            // a: scratch slot; observes the variable afterwards
  kCopySlot,        // scratch slot a := scratch slot b
  kForeignSlot,     // scratch slot a := a block the host never handed out
  kNote,            // (a, b)
  kFatal,           // (a, b)
  kSumArgument,     // a: data slot, b: count; observes the sum in d
  kWriteArgument,   // a: data slot, b: index; writes 1.0 there
  kCopyToResult,    // a: data slot, b: count; result[k] = 2 * argument[k] through the last result pointer
  kWriteScratch,    // a: scratch slot, b: byte index; writes one byte
  kRaw,             // the routine in slot (a, b) of the directory, handed group c and service d
  kErrorValue,      // observes the host error value in d
  kReturn,          // the entry returns a
  kForeignTable,    // the routine in slot (a, b) of the directory, handed its own numbers, w1 = d,
                    // and the table of group c (c < 0: a table no host made); observes the result
};

struct Step {
  Op op = kReturn;
  int64_t a = 0, b = 0, c = 0, d = 0;
};

struct Observation {
  int64_t i[4] = {};
  double d = 0.0;
};

constexpr int kSlots = 4;
constexpr int kMaxSteps = 64;

// The function numbers the fake registers: "SCRIPT" (1 argument, 1 result)
// runs the script; "PAIR" (2 arguments, 3 results) returns 7 at once.
constexpr int32_t kPairStatus = 7;

}  // namespace fake

extern "C" {
using fake_configure_fn = void (*)(const fake::Config *config);
using fake_script_fn = void (*)(const fake::Step *steps, int count);
using fake_observations_fn = const fake::Observation *(*)(int *count);
using fake_last_reference_fn = const int32_t *(*)();
}

// A caller's recurrence for a kernel's side chain (fft_side_chain) that only
// counts its steps: it shows how many steps a kernel took, and that taking
// them changed nothing else.
#pragma once

namespace support {

struct StepCounter {
  int taken = 0;
};

// The chain's step function for a StepCounter: counts one step, never ends.
inline bool count_step(void *state) {
  ++static_cast<StepCounter *>(state)->taken;
  return true;
}

}  // namespace support

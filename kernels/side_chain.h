// A caller's own serial recurrence, one that does not depend on the data
// (a transform's first-pass rotations, the split step's rotations), handed
// to a kernel loop that is itself bound by a serial chain (a loop of library
// sines and cosines, another recurrence), so that the two latencies overlap.
#pragma once

// step(state) does one step and returns false once there is none left;
// steps is how many there are in all. The results are the caller's; the
// kernel's are the same bits as without it. Steps left over are the
// caller's to finish.
struct fft_side_chain {
  bool (*step)(void *state);
  void *state;
  int steps;
};

// How a loop advances a side chain: fft_side_steps(side) steps to take (none
// without a step function), then fft_side_step once per iteration; a step
// that reports false ends the chain.
inline int fft_side_steps(const fft_side_chain &side) {
  return side.step != nullptr ? side.steps : 0;
}
inline void fft_side_step(const fft_side_chain &side, int *left) {
  if (*left > 0) *left = side.step(side.state) ? *left - 1 : 0;
}

// The caller's split-step recurrence (split_rotations.h) as fft_pow2's
// passes carry it beside their own work: the record, and the step and the
// tick by which the schedule (fft_schedule.h) spreads its steps over the
// passes. Same values as split_rotations_step makes, in the same order.
#pragma once

#include "kernels/split_rotations.h"

namespace pow2 {

// The split's recurrence run beside ours (options.split); empty without
// one. Its state is copied here from the caller's split_rotations and
// back at the end, and run_passes_* work on a local copy, which the
// compiler can keep in registers: a step then costs the recurrence's own
// latency, less than one whose rotation goes through memory to the next
// step (docs/benchmarks.md, "Why the kernels are shaped so"). In the passes on short groups the butterflies
// need nearly every vector register, and the compiler may keep the
// rotation on the stack between ticks; where the steps are dense, a tick
// takes two (pair), so that half of them read the rotation straight from
// the step before.
struct side_work {
  double c, s;    // the rotation of index `done`
  double v, w;    // the recurrence's step versine and step sine
  double *table;  // rotation j at table[2j], table[2j + 1]
  int done;       // rotations made so far
  int left;       // steps not yet taken
  int every;      // inside the butterfly loops: one tick per `every` vectors
  int countdown;  // vectors until the next tick there
  bool pair;      // a tick takes two steps
};

// The split's state as the side work of a transform, or none for null.
inline side_work side_work_from(const split_rotations *split) {
  side_work side{1.0, 0.0, 0.0, 0.0, nullptr, 0, 0, 1 << 30, 1 << 30, false};
  // One begun without a table has nowhere to put its rotations: left alone.
  if (split == nullptr || split->table == nullptr) return side;
  side.c = split->c;
  side.s = split->s;
  side.v = split->v;
  side.w = split->w;
  side.table = split->table;
  side.done = split->done;
  side.left = split->steps - split->done;
  return side;
}

// The side work's progress back into the caller's record, which then goes
// on exactly where split_rotations_step would have taken it.
inline void side_work_to(const side_work &side, split_rotations *split) {
  if (side.table == nullptr) return;
  split->c = side.c;
  split->s = side.s;
  split->done = side.done;
}

// One step of the split's recurrence, as split_rotations_step takes it.
[[gnu::always_inline]] inline void side_step(side_work *side) {
  if (side->left > 0) {
    split_table_step(side->table, side->done, &side->c, &side->s, side->v, side->w);
    ++side->done;
    --side->left;
  }
}

// Called once per vector of butterflies: spreads the steps thinly enough
// that their latency hides behind the butterflies' work.
[[gnu::always_inline]] inline void side_tick(side_work *side) {
  if (side->left > 0 && --side->countdown <= 0) {
    side_step(side);
    if (side->pair) side_step(side);
    side->countdown = side->every;
  }
}

}  // namespace pow2

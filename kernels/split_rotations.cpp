// The split step's rotation recurrence. Contract in split_rotations.h.
#include "kernels/split_rotations.h"
#include "numeric/constants.h"

#include <cmath>

split_steps split_steps_for(int n, const double *sine) {
  const double dn = static_cast<double>(n);
  const double theta = kPi / (dn + dn);
  const double g = std::sin(theta);
  split_steps st;
  st.v = g * g + g * g;
  st.w = sine != nullptr ? *sine : std::sin(theta + theta);
  return st;
}

void split_rotations_begin(split_rotations *r, int n, int direction) {
  const split_steps st = split_steps_for(n);
  r->n = n;
  r->steps = (n + 2) / 2;
  r->stride = (r->steps + kSplitCheckpoints - 1) / kSplitCheckpoints;
  if (r->stride < 16) r->stride = 16;  // stretches long enough to be worth a restart
  r->done = 0;
  r->checks = 0;
  r->next_check = 0;
  r->c = direction > 0 ? 1.0 : -1.0;
  r->s = 0.0;
  r->v = st.v;
  r->w = direction > 0 ? st.w : -st.w;
  r->table = nullptr;
}

void split_rotations_begin_table(split_rotations *r, int n, double *table) {
  split_rotations_begin(r, n, +1);
  r->table = table;
}

namespace {

// One step of r with its rotation, number r->done, held by the caller in
// (*c, *s): the rotation is kept where r keeps them (its table, or a
// checkpoint), then turned to the next one.
template <Scale S>
[[gnu::always_inline]] inline void step_holding(split_rotations *r, double *c, double *s,
                                                double v, double w) {
  if (r->table != nullptr) {
    split_table_step<S>(r->table, r->done, c, s, v, w);
  } else {
    if (r->done == r->next_check) {
      r->check_c[r->checks] = *c;
      r->check_s[r->checks] = *s;
      r->checks = r->checks + 1;
      r->next_check = r->next_check + r->stride;
    }
    split_turn<S>(c, s, v, w);
  }
  r->done = r->done + 1;
}

}  // namespace

bool split_rotations_step(void *state) {
  split_rotations *r = static_cast<split_rotations *>(state);
  if (r->done >= r->steps) return false;
  step_holding<Scale::divide>(r, &r->c, &r->s, r->v, r->w);
  return true;
}

void split_rotations_finish(split_rotations *r) {
  double c = r->c, s = r->s;
  const double v = r->v, w = r->w;
  while (r->done < r->steps) step_holding<Scale::skip_unit>(r, &c, &s, v, w);
  r->c = c;
  r->s = s;
}

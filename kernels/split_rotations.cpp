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

void split_rotations_begin_table(split_rotations *r, int n, double *table) {
  const split_steps st = split_steps_for(n);
  r->n = n;
  r->steps = (n + 2) / 2;
  r->done = 0;
  r->c = 1.0;
  r->s = 0.0;
  r->v = st.v;
  r->w = st.w;
  r->table = table;
}

namespace {

// One step of r with its rotation, number r->done, held by the caller in
// (*c, *s): the rotation goes into r's table, then is turned to the next one.
template <Scale S>
[[gnu::always_inline]] inline void step_holding(split_rotations *r, double *c, double *s,
                                                double v, double w) {
  split_table_step<S>(r->table, r->done, c, s, v, w);
  r->done = r->done + 1;
}

}  // namespace

bool split_rotations_step(split_rotations *r) {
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

// Buffers of many megabytes (the input's text, the printed output, the
// values read): the first touch of each fresh 4 KB page costs a page fault
// and most of a large run's time goes there. Advised for transparent huge
// pages before anything touches them, a buffer takes one fault per 2 MB.
// Nothing changes but the time: below 2 MB, or where the kernel refuses,
// the pages stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostcore/block_pool.h"

namespace kelhost {

inline void advise_large(void *data, std::size_t bytes) { hostcore::advise_huge_pages(data, bytes); }

// Reserves room for `size` characters in *text and advises the room that is
// fresh: call before the resize or the writes that touch it first.
inline void reserve_large(std::string *text, std::size_t size) {
  if (size <= text->capacity()) return;
  const std::size_t used = text->size();
  text->reserve(size);
  advise_large(text->data() + used, text->capacity() - used);
}

// The same for a vector of values.
inline void reserve_large(std::vector<double> *values, std::size_t size) {
  if (size <= values->capacity()) return;
  const std::size_t used = values->size();
  values->reserve(size);
  advise_large(values->data() + used, (values->capacity() - used) * sizeof(double));
}

}  // namespace kelhost

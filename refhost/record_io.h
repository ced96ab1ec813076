// The record readers now live in the host core (hostcore/record_io.h); this
// header keeps their refhost names for code that has not moved over yet.
#pragma once

#include "hostcore/record_io.h"

namespace refhost {

using hostcore::field_text;
using hostcore::read_pointer;
using hostcore::read_u16;
using hostcore::read_u32;
using hostcore::read_word;
using hostcore::write_word;

}  // namespace refhost

// The hosts' one wording of what the module reports lives in the host core
// (hostcore/messages.h); the reference host offers it under its own names
// too, as it always has.
#pragma once

#include "hostcore/messages.h"

namespace refhost {

using hostcore::describe_message;
using hostcore::describe_status;

}  // namespace refhost

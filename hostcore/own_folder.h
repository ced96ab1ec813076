// Where a host that is a shared library finds the module it ships beside
// itself: the folder of its own file, whatever the interpreter's working
// folder or search path.
#pragma once

#include <string>

namespace hostcore {

// The folder of the shared object (or program) that holds `address`, with
// its trailing slash; "" when the loader cannot tell.
[[nodiscard]] std::string folder_of(const void *address);

// The module's file (libkelifft.so) in that folder.
[[nodiscard]] std::string module_beside(const void *address);

}  // namespace hostcore

// The folder of a loaded object. See own_folder.h.
#include "hostcore/own_folder.h"

#include <dlfcn.h>

#include <cstddef>
#include <string>

namespace hostcore {

std::string folder_of(const void *address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  // The prefix keeps its trailing slash, so module_beside appends the file name directly. A path
  // without a slash, like a failed dladdr, gives "".
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

std::string module_beside(const void *address) { return folder_of(address) + "libkelifft.so"; }

}  // namespace hostcore

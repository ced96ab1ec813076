// Which module kelhost loads.
#pragma once

#include <string>
#include <vector>

namespace kelhost {

// Where kelhost looks for the module when --module is not given, in order:
// the build tree's module folder seen from kelhost's own folder, then the
// library folder of an installation (<prefix>/bin/kelhost beside
// <prefix>/lib/libkelifft.so). Empty when kelhost cannot learn its own path.
std::vector<std::string> default_module_paths();

// The path to hand dlopen. A requested path is used as given, with "./" in
// front of a bare file name so that dlopen opens that file rather than
// searching the system's library folders. Without one, the first default
// path that exists; when none does, false with *error naming every path tried,
// one a line, each made printable (safe_text.h).
[[nodiscard]] bool choose_module(const std::string &requested, std::string *path, std::string *error);

}  // namespace kelhost

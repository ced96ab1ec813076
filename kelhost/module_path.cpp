/*
 * Decides which module file to load. A requested name is used as given, and a name without a slash
 * gets "./" so it reads as a path in the working folder. With no request, the build-tree folder
 * and then the installed folder, both relative to kelhost's own folder, are tried in that order.
 * The first regular file found wins.
 */
#include "kelhost/module_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "kelhost/safe_text.h"

// Set by kelhost/CMakeLists.txt: the module's file name and its folder
// relative to kelhost's, in the build tree and in an installation.
#ifndef KELHOST_MODULE_FILE
#define KELHOST_MODULE_FILE "libkelifft.so"
#endif
#ifndef KELHOST_BUILD_MODULE_DIR
#define KELHOST_BUILD_MODULE_DIR "../module"
#endif
#ifndef KELHOST_INSTALL_MODULE_DIR
#define KELHOST_INSTALL_MODULE_DIR "../lib"
#endif

namespace kelhost {

namespace {

std::string own_folder() {
  char buffer[PATH_MAX];
  // readlink does not end its text with a zero, so only `length` bytes are taken. Failure gives an
  // empty folder, which leads to the error at 565.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  const std::string exe(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

bool is_file(const std::string &path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts, while a folder does not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> default_module_paths() {
  const std::string folder = own_folder();
  if (folder.empty()) return {};
  std::vector<std::string> paths;
  for (const char *relative : {KELHOST_BUILD_MODULE_DIR, KELHOST_INSTALL_MODULE_DIR}) {
    // With the defaults and kelhost in /opt/k/bin, "../lib" gives /opt/k/bin/../lib/libkelifft.so,
    // normalised to /opt/k/lib/libkelifft.so.
    const std::filesystem::path path = std::filesystem::path(folder) / relative / KELHOST_MODULE_FILE;
    paths.push_back(path.lexically_normal().string());
  }
  return paths;
}

bool choose_module(const std::string &requested, std::string *path, std::string *error) {
  if (!requested.empty()) {
    *path = requested.find('/') == std::string::npos ? "./" + requested : requested;
    return true;
  }
  const std::vector<std::string> candidates = default_module_paths();
  for (const std::string &candidate : candidates) {
    if (is_file(candidate)) {
      *path = candidate;
      return true;
    }
  }
  // Candidates are empty only when kelhost's own path could not be read.
  if (candidates.empty()) {
    *error = "cannot find the module: kelhost cannot read its own path (/proc/self/exe); "
             "name the module with --module PATH";
    return false;
  }
  *error = "cannot find the module " KELHOST_MODULE_FILE "; looked at";
  // Each path looked at is listed through printable, one per line.
  for (const std::string &candidate : candidates) *error += "\n  " + printable(candidate);
  *error += "\nname it with --module PATH";
  return false;
}

}  // namespace kelhost

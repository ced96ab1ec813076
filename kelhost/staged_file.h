// A file written under a private name in its destination's folder and
// moved over the destination only when it is whole: a reader never sees a
// half-written file, a failure leaves the destination as it was, and no
// other program ever needs the destination's name.
#pragma once

#include <sys/types.h>

#include <string>

namespace kelhost {

struct StagedFile {
  std::string path;     // where it goes: the name the user asked for
  std::string target;   // path, or the file a symbolic link at path leads to
  std::string staging;  // <target's folder>/.kelhost-plot-XXXXXX, made with O_EXCL
  int fd = -1;          // open for writing on staging
  mode_t mode = 0;      // the existing target's permissions, else 0666 less the umask
};

// Creates the staging file for path (mode 0600 while it is written). False
// with *error set, one sentence naming path, when path cannot be written:
// its folder is missing or not writable, it is a folder, a symbolic link
// that leads nowhere or to no regular file, or a name too long.
[[nodiscard]] bool stage_file(const std::string &path, StagedFile *file, std::string *error);

// Gives the staging file its mode and renames it over the target. False with
// *error set when that fails; the staging file is removed either way.
[[nodiscard]] bool commit_file(StagedFile *file, std::string *error);

// Closes and removes the staging file; the target is left as it was.
void discard_file(StagedFile *file);

}  // namespace kelhost

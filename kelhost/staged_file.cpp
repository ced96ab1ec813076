#include "kelhost/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelhost {

namespace {

// The staging file's name in the target's folder: hidden, and kelhost's, so
// a left-over one (kelhost killed while drawing) says whose it is.
constexpr const char *kStagingName = ".kelhost-plot-XXXXXX";

// The permissions a file created now gets, as open(..., 0666) would give it.
mode_t created_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool stage_file(const std::string &path, StagedFile *file, std::string *error) {
  const auto refuse = [&](const std::string &why) {
    *error = "cannot write " + path + ": " + why;
    return false;
  };
  *file = StagedFile();
  file->path = path;
  file->target = path;

  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // A link is followed, as writing through it would: the picture replaces
    // the file it leads to, and the link stays.
    if (S_ISLNK(st.st_mode)) {
      if (::stat(path.c_str(), &st) != 0)
        return refuse(errno == ENOENT ? "it is a symbolic link to no file" : std::strerror(errno));
      char *real = ::realpath(path.c_str(), nullptr);
      if (real == nullptr) return refuse(std::strerror(errno));
      file->target = real;
      std::free(real);
    }
    if (S_ISDIR(st.st_mode)) return refuse("it is a folder");
    if (!S_ISREG(st.st_mode)) return refuse("it exists and is not a regular file");
    if (::access(file->target.c_str(), W_OK) != 0) return refuse(std::strerror(errno));
    file->mode = st.st_mode & 0777;
  } else if (errno == ENOENT || errno == ENOTDIR) {
    file->mode = created_mode();  // the folder is looked at below
  } else {
    return refuse(std::strerror(errno));  // a name too long, a folder not searchable, a loop of links
  }

  const std::string &target = file->target;
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  struct stat fs {};
  if (::stat(folder.c_str(), &fs) != 0) {
    return refuse(errno == ENOENT ? "the folder " + folder + " does not exist"
                                  : "the folder " + folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(fs.st_mode)) return refuse(folder + " is not a folder");

  std::string staging = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + kStagingName;
  const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) return refuse("cannot create a file in " + folder + ": " + std::strerror(errno));
  file->staging = std::move(staging);
  file->fd = fd;
  return true;
}

bool commit_file(StagedFile *file, std::string *error) {
  std::string why;
  if (::fchmod(file->fd, file->mode) != 0) why = std::strerror(errno);
  // close reports what a file system that writes late could not write.
  if (::close(file->fd) != 0 && why.empty()) why = std::strerror(errno);
  file->fd = -1;
  if (why.empty() && ::rename(file->staging.c_str(), file->target.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::unlink(file->staging.c_str());
    file->staging.clear();
    *error = "cannot write " + file->path + ": " + why;
    return false;
  }
  file->staging.clear();
  return true;
}

void discard_file(StagedFile *file) {
  if (file->fd >= 0) ::close(file->fd);
  file->fd = -1;
  if (!file->staging.empty()) ::unlink(file->staging.c_str());
  file->staging.clear();
}

}  // namespace kelhost

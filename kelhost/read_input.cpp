#include "kelhost/read_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kelhost/large_buffer.h"

namespace kelhost {

namespace {

bool read_all(int fd, std::string *text, std::string *error, const std::string &name) {
  // A regular file is read whole by its first read: one byte more than its
  // size lets the second read see the end without growing the buffer.
  struct stat st {};
  std::size_t size = 1 << 16;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    size = static_cast<std::size_t>(st.st_size) + 1;
  reserve_large(text, size);
  text->resize(size);
  std::size_t used = 0;
  for (;;) {
    if (used == text->size()) {
      reserve_large(text, 2 * text->size());
      text->resize(2 * text->size());
    }
    const ssize_t got = ::read(fd, text->data() + used, text->size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = "cannot read " + name + ": " + std::strerror(errno);
      return false;
    }
    used += static_cast<std::size_t>(got);
  }
  text->resize(used);
  return true;
}

}  // namespace

std::string input_name(const std::string &path) { return path == "-" ? "<stdin>" : path; }

bool read_input(const std::string &path, std::string *text, std::string *error) {
  if (path == "-") return read_all(STDIN_FILENO, text, error, input_name(path));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = read_all(fd, text, error, path);
  ::close(fd);
  return ok;
}

}  // namespace kelhost

#include "kelhost/plot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

extern char **environ;

namespace kelhost {

namespace {

// The first executable "gnuplot" in the folders of PATH, or "".
std::string find_on_path(const std::string &program) {
  const char *path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::string_view folders = path;
  while (true) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    if (folder.empty()) folder.push_back('.');  // an empty entry means the current folder
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return "";
    folders.remove_prefix(colon + 1);
  }
}

// s as a gnuplot string in single quotes, where '' stands for one quote.
std::string quoted(const std::string &s) {
  std::string text = "'";
  for (const char c : s) text += c == '\'' ? std::string("''") : std::string(1, c);
  return text + "'";
}

std::string number(double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

}  // namespace

bool draw_plot(const std::string &path, std::span<const double> x, std::span<const double> y,
               const PlotLabels &labels, std::string *error) {
  const std::string gnuplot = find_on_path("gnuplot");
  if (gnuplot.empty()) {
    *error = "cannot draw " + path +
             ": gnuplot is not on the PATH (on Debian: apt-get install gnuplot-nox); "
             "without --plot the spectrum prints as numbers";
    return false;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "kelhost_plot_XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    *error = "cannot draw " + path + ": no temporary folder: " + std::strerror(errno);
    return false;
  }
  const std::string data = folder + "/spectrum.txt";
  const std::string script = folder + "/plot.gp";
  const std::string messages = folder + "/messages.txt";
  {
    std::ofstream out(data);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (std::isfinite(x[i]) && std::isfinite(y[i])) out << number(x[i]) << ' ' << number(y[i]) << '\n';
    std::ofstream gp(script);
    const bool svg = path.ends_with(".svg");
    gp << "set terminal " << (svg ? "svg" : "pngcairo") << " size 1000,560\n"
       << "set output " << quoted(path) << "\n"
       << "set title " << quoted(labels.title) << " noenhanced\n"
       << "set xlabel " << quoted(labels.x) << " noenhanced\n"
       << "set ylabel " << quoted(labels.y) << " noenhanced\n"
       << "set grid\nunset key\n"
       << "plot " << quoted(data) << " using 1:2 with lines linewidth 1.5\n";
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, messages.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<char *> argv = {const_cast<char *>(gnuplot.c_str()), const_cast<char *>(script.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, gnuplot.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc == 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  std::string said;
  {
    std::ifstream in(messages);
    std::getline(in, said);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  struct stat st {};
  if (rc != 0) {
    *error = "cannot draw " + path + ": cannot start " + gnuplot + ": " + std::strerror(rc);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ::stat(path.c_str(), &st) != 0 || st.st_size == 0) {
    *error = "cannot draw " + path + ": gnuplot failed" + (said.empty() ? std::string() : ": " + said);
    return false;
  }
  return true;
}

}  // namespace kelhost

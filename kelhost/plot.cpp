#include "kelhost/plot.h"

#include <fcntl.h>
#include <signal.h>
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

#include "kelhost/plot_points.h"
#include "kelhost/safe_text.h"
#include "kelhost/staged_file.h"

extern char **environ;

namespace kelhost {

namespace {

// The picture's size in pixels; its width is also the number of columns
// the points are thinned to.
constexpr int kWidth = 1000;
constexpr int kHeight = 560;

// The script is kelhost's own text only. Whatever came from the user
// arrives as gnuplot's call arguments, string variables that gnuplot reads
// as data: ARG1 the title, ARG2 and ARG3 the axis labels, ARG4 the data
// file, ARG5 the right end of the x axis. gnuplot writes the picture to its
// standard output, as no `set output` is given.
constexpr const char *kScript =
    "set encoding utf8\n"
    "set title ARG1 noenhanced\n"
    "set xlabel ARG2 noenhanced\n"
    "set ylabel ARG3 noenhanced\n"
    "set xrange [0:ARG5+0]\n"
    "set grid\n"
    "unset key\n"
    "plot ARG4 using 1:2 with lines linewidth 1.5\n";

// The first executable program in the folders of PATH, or "".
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

std::string number(double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

// v as gnuplot's expressions read a number: they take 2.5e+03 but not 2e+03,
// so the mantissa always has a point.
std::string expression_number(double v) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 16).ptr;
  return std::string(buffer, end);
}

// A private folder for the data and the script, by an absolute name: gnuplot
// reads a file name that starts with '<' or '|' as a command, and a relative
// TMPDIR could make one.
bool make_work_folder(std::string *folder, std::string *error) {
  std::error_code failed;
  std::filesystem::path base = std::filesystem::temp_directory_path(failed);
  if (!failed) base = std::filesystem::absolute(base, failed);
  if (failed) {
    *error = "no temporary folder: " + failed.message();
    return false;
  }
  *folder = (base / "kelhost_plot_XXXXXX").string();
  if (::mkdtemp(folder->data()) == nullptr) {
    *error = "no temporary folder: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Runs gnuplot -c script args... with its standard output on picture_fd and
// its standard error in messages. True when it exits with 0; else *said holds
// the first line it wrote, or why it did not run.
bool run_gnuplot(const std::string &gnuplot, std::vector<std::string> args, int picture_fd,
                 const std::string &messages, std::string *said) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, picture_fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // kelhost ignores SIGPIPE for its own output; gnuplot gets the default back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  args.insert(args.begin(), gnuplot);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, gnuplot.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    *said = "cannot start " + gnuplot + ": " + std::strerror(rc);
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::ifstream in(messages);
  std::getline(in, *said);
  if (said->empty())
    *said = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "it said nothing";
  return false;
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
  const PlotPoints points = plot_points(x, y, kWidth);
  if (points.x.empty()) {
    *error = "cannot draw " + path + ": no value of the spectrum is finite";
    return false;
  }
  StagedFile picture;
  if (!stage_file(path, &picture, error)) return false;
  std::string folder;
  if (!make_work_folder(&folder, error)) {
    discard_file(&picture);
    *error = "cannot draw " + path + ": " + *error;
    return false;
  }

  const std::string data = folder + "/spectrum.txt";
  const std::string script = folder + "/plot.gp";
  const std::string messages = folder + "/messages.txt";
  bool written = false;
  {
    std::ofstream out(data);
    for (std::size_t i = 0; i < points.x.size(); ++i)
      out << number(points.x[i]) << ' ' << number(points.y[i]) << '\n';
    std::ofstream gp(script);
    gp << "set terminal " << (path.ends_with(".svg") ? "svg" : "pngcairo") << " size " << kWidth << ','
       << kHeight << '\n'
       << kScript;
    out.close();
    gp.close();
    written = out && gp;
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    discard_file(&picture);
    *error = "cannot draw " + path + ": cannot write the data for gnuplot into " + folder;
    return false;
  }
  // The axis ends at the last row, the Nyquist frequency, whether or not
  // its value could be drawn.
  const double x_end = std::isfinite(x.back()) ? x.back() : points.x.back();
  std::string said;
  bool drawn = run_gnuplot(gnuplot,
                           {"--default-settings", "-c", script, label_text(labels.title), label_text(labels.x),
                            label_text(labels.y), data, expression_number(x_end)},
                           picture.fd, messages, &said);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  struct stat st {};
  if (drawn && (::fstat(picture.fd, &st) != 0 || st.st_size == 0)) {
    drawn = false;
    said = "it drew nothing";
  }
  if (!drawn) {
    discard_file(&picture);
    *error = "cannot draw " + path + ": gnuplot failed: " + said;
    return false;
  }
  return commit_file(&picture, error);
}

}  // namespace kelhost

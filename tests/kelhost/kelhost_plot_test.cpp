// kelhost's pictures, drawn by the real gnuplot: no name a user passes, as
// the input (it becomes the title) or as --plot, runs a command; each is
// drawn at the asked path or refused with a sentence; the picture replaces
// the path whole or not at all; the x axis ends at the Nyquist frequency; a
// long spectrum is drawn from a few thousand points.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kelhost/kelhost_checks.h"
#include "tests/kelhost/run_kelhost.h"
#include "tests/support/random_values.h"

namespace {

using namespace kelhosttest;

// Four values, so the spectrum has 4/2 + 1 = 3 rows, as the title tests check.
const std::string kSignal = "1\n2\n3\n4\n";

// lstat rather than stat, so a dangling symbolic link counts as existing.
bool exists(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// More than 100 bytes, the 8-byte signature first, and 8 bytes from the end the IEND type,
// followed only by its 4-byte CRC.
bool is_png(const std::string &bytes) {
  // The signature, then at the end the IEND chunk: a whole file.
  return bytes.size() > 100 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
         bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

// Both the opening and the closing svg tag must be present, so a picture cut off mid-write fails.
bool is_svg(const std::string &bytes) {
  return bytes.size() > 100 && bytes.compare(0, 5, "<?xml") == 0 && bytes.find("<svg") != std::string::npos &&
         bytes.find("</svg>") != std::string::npos;
}

// One line, and not a byte of it a control character: what a user's name
// holds is written out.
void expect_one_printable_line(const std::string &err) {
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), '\n');
  // Every byte but the final newline is checked. Bytes from 0x80 up pass, so only ASCII control
  // bytes, DEL and an embedded newline fail.
  for (std::size_t i = 0; i + 1 < err.size(); ++i) {
    const auto c = static_cast<unsigned char>(err[i]);
    EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << i << " of " << err;
  }
}

// The list includes . and .., which the entry count in AsThePlotNameIsJustAName counts; a folder
// that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = ::opendir(dir.c_str())) {
    while (const dirent *e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Each test runs in a folder of its own, as a user runs kelhost in theirs:
// the names are relative, and an injected "touch pwned" would land here.
class KelhostPlot : public ::testing::Test {
 protected:
  // The starting folder is kept so TearDown can return to it. After chdir, every relative name
  // below, including a stray pwned, lands in the fresh folder.
  void SetUp() override {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    home_ = here;
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // TearDown runs after every test, so each one is checked for the pwned file and for a leftover
    // staging file starting with .kelhost-plot-.
    EXPECT_FALSE(exists(dir_ + "/pwned")) << "an injected command ran";
    for (const std::string &name : entries(dir_))
      EXPECT_NE(name.rfind(".kelhost-plot-", 0), 0u) << "a staging file was left: " << name;
    EXPECT_EQ(::chdir(home_.c_str()), 0);
  }

  static Outcome kelhost(const std::vector<std::string> &args, const std::optional<std::string> &input = std::nullopt,
                         const std::vector<std::string> &env = {}) {
    return run_program(KELHOST_PATH, args, input, "", env);
  }

  std::string home_, dir_;
};

// ---------------------------------------------------------------------------
// Hostile names, each as the input's name and as the --plot name. An
// injected command would create ./pwned.

struct HostileName {
  const char *name;
  std::string stem;   // ".txt", ".svg" or ".png" follows
  std::string shown;  // how the stem reads in the SVG's title; empty: the name is refused
};

void PrintTo(const HostileName &c, std::ostream *os) { *os << c.name; }

// Each stem plus its four-byte suffix must fit one file name: 250 b's make 254 bytes, within a
// 255-byte name limit, while 300 c's exceed it and are refused. The shown column holds the title
// as written: newlines and other control bytes vanish, < becomes &lt;, & becomes &amp;, > stays,
// and the byte that is not UTF-8 appears as a replacement character.
const HostileName kHostileNames[] = {
    {"NewlineThenBang", "a\n!touch pwned\n", "a!touch pwned"},
    {"NewlineThenCommand", "a\nsystem \"touch pwned\"\n", "asystem \"touch pwned\""},
    {"PipeToAShell", "|touch pwned #", "|touch pwned #"},
    {"ReadFromACommand", "< touch pwned #", "&lt; touch pwned #"},
    {"Backticks", "`touch pwned`", "`touch pwned`"},
    {"Macro", "@ARG0 @GPVAL_PWD", "@ARG0 @GPVAL_PWD"},
    {"SystemCall", "x\" . system(\"touch pwned\") . \"", "x\" . system(\"touch pwned\") . \""},
    {"SingleQuote", "x' . system('touch pwned') . '", "x' . system('touch pwned') . '"},
    {"BackslashBeforeQuote", "x\\' . system('touch pwned') . '\\", "x\\' . system('touch pwned') . '\\"},
    {"NotUtf8", "caf\xE9", "caf\xEF\xBF\xBD"},
    {"TerminalEscapes", "\x1B]0;owned\x07\x1B[2Jx", "]0;owned[2Jx"},
    {"Markup", "<b>&amp;<i>", "&lt;b>&amp;amp;&lt;i>"},
    {"JustUnderNameMax", std::string(250, 'b'), std::string(250, 'b')},
    {"OverNameMax", std::string(300, 'c'), ""},
};

class KelhostHostileName : public KelhostPlot, public ::testing::WithParamInterface<HostileName> {};

TEST_P(KelhostHostileName, AsTheInputIsDrawnIntoTheTitleAsText) {
  const HostileName &c = GetParam();
  // The hostile stem names the input file, and kelhost puts that file name into the picture's
  // title.
  const std::string input = c.stem + ".txt";
  write_file(input, kSignal);
  const Outcome run = kelhost({"fft", "--plot", "out.svg", input});
  expect_clean(run);
  // A name too long is refused when the input is opened, and no picture is left behind.
  if (c.shown.empty()) {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(matches(run.err, "^kelhost: cannot open c+\\.txt: File name too long\n$")) << run.err;
    EXPECT_FALSE(exists("out.svg"));
    return;
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Four input values give three printed rows, even with a picture asked for.
  EXPECT_EQ(rows_of(run.out).size(), 3u);
  const std::string svg = read_file("out.svg");
  ASSERT_TRUE(is_svg(svg));
  // The title must hold the name exactly as escaped in shown, followed by the length.
  EXPECT_NE(svg.find("<text>" + c.shown + ".txt, n = 4</text>"), std::string::npos) << svg;
}

TEST_P(KelhostHostileName, AsThePlotNameIsJustAName) {
  const HostileName &c = GetParam();
  write_file("sig.txt", kSignal);
  // The same stem is tried as an SVG and then as a PNG.
  for (const std::string kind : {".svg", ".png"}) {
    SCOPED_TRACE(kind);
    const std::string picture = c.stem + kind;
    const Outcome run = kelhost({"fft", "--plot", picture, "sig.txt"});
    expect_clean(run);
    if (c.shown.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(matches(run.err, "^kelhost: cannot write c+\\" + kind + ": File name too long\n$")) << run.err;
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string bytes = read_file(picture);
    EXPECT_TRUE(kind == ".svg" ? is_svg(bytes) : is_png(bytes)) << bytes.size() << " bytes";
    // The picture is unlinked after this check, so the second kind again finds exactly these four
    // entries.
    EXPECT_EQ(entries(dir_).size(), 4u) << "., .., sig.txt, the picture and no other file";
    ::unlink(picture.c_str());
  }
}

TEST_P(KelhostHostileName, InAMessageIsWrittenOut) {
  // A name that is no file: the message quotes it with its control
  // characters written out.
  const HostileName &c = GetParam();
  // The -missing suffix makes a name with no file, so the open fails with a message that quotes
  // it.
  const Outcome run = kelhost({"fft", c.stem + "-missing.txt"});
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  expect_one_printable_line(run.err);
  // A .jpg suffix is refused. The message must start with the fixed sentence, and only its first
  // line, up to the first newline, is checked for printable bytes.
  const Outcome plot = kelhost({"fft", "--plot", c.stem + ".jpg"}, kSignal);
  EXPECT_EQ(plot.exit_code, 1);
  EXPECT_EQ(plot.err.rfind("kelhost: --plot: takes a file name that ends in .png or .svg, not \"", 0), 0u);
  expect_one_printable_line(plot.err.substr(0, plot.err.find('\n') + 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, KelhostHostileName, ::testing::ValuesIn(kHostileNames),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KelhostPlot, MessagesWriteControlCharactersOutAsEscapes) {
  // Each unprintable byte gets a visible form: newline as \n, escape as \e, carriage return as \r,
  // and the non-UTF-8 byte 0xE9 as \xE9.
  const Outcome run = kelhost({"fft", "a\n!id\x1B[2J\xE9.txt"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "kelhost: cannot open a\\n!id\\e[2J\\xE9.txt: No such file or directory\n");
  const Outcome plot = kelhost({"fft", "--plot", "x\x1B[2J\r.jpg"}, kSignal);
  EXPECT_EQ(plot.exit_code, 1);
  EXPECT_EQ(plot.err.substr(0, plot.err.find('\n') + 1),
            "kelhost: --plot: takes a file name that ends in .png or .svg, not \"x\\e[2J\\r.jpg\"\n");
}

// The issue's three reproductions, as typed into a shell.
TEST_F(KelhostPlot, TheThreeReproductionsRunNoCommand) {
  // Sentinels outside the test folder are removed first, so a file left there by an earlier run
  // cannot fail the checks below.
  for (const char *sentinel : {"/tmp/pwned", "/tmp/pwned2"}) {
    ::unlink(sentinel);
    ASSERT_FALSE(exists(sentinel)) << sentinel << " is there and cannot be removed";
  }
  write_file("sig.txt", kSignal);

  // f=$'rec\n!id >pwned\n#.txt'; printf '1\n2\n3\n4\n' > "$f"; kelhost fft --plot out.png "$f"
  const std::string f = "rec\n!id >pwned\n#.txt";
  write_file(f, "1\n2\n3\n4\n");
  // A name with newlines, given as the input, must simply work: exit 0 and a whole PNG.
  const Outcome first = kelhost({"fft", "--plot", "out.png", f});
  expect_clean(first);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(is_png(read_file("out.png")));

  // kelhost fft --plot '|touch /tmp/pwned; cat >/dev/null #.png' sig.txt
  const Outcome second = kelhost({"fft", "--plot", "|touch /tmp/pwned; cat >/dev/null #.png", "sig.txt"});
  expect_clean(second);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.out, "");
  // The folder is everything before the last slash, "|touch /tmp/pwned; cat >/dev". It does not
  // exist under the test folder, so the name is refused as a path, not run.
  EXPECT_EQ(second.err,
            "kelhost: cannot write |touch /tmp/pwned; cat >/dev/null #.png: the folder |touch /tmp/pwned; cat "
            ">/dev does not exist\n");
  EXPECT_FALSE(exists("/tmp/pwned"));

  // kelhost fft --plot $'a\n!touch /tmp/pwned2\n.png' sig.txt
  const Outcome third = kelhost({"fft", "--plot", "a\n!touch /tmp/pwned2\n.png", "sig.txt"});
  expect_clean(third);
  EXPECT_EQ(third.exit_code, 1);
  EXPECT_EQ(third.out, "");
  // Here the folder before the last slash is "a\n!touch /tmp", quoted with its newlines escaped.
  EXPECT_EQ(third.err,
            "kelhost: cannot write a\\n!touch /tmp/pwned2\\n.png: the folder a\\n!touch /tmp does not exist\n");
  EXPECT_FALSE(exists("/tmp/pwned2"));
}

// ---------------------------------------------------------------------------
// Where the picture goes.

struct PlaceCase {
  const char *name;
  std::string plot;     // the --plot name
  std::string message;  // the whole of standard error
};

void PrintTo(const PlaceCase &c, std::ostream *os) { *os << c.name; }

class KelhostPlotPlace : public KelhostPlot, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(KelhostPlotPlace, IsRefusedWithASentence) {
  const PlaceCase &c = GetParam();
  // Every case shares this setup: a folder named like a picture, a plain file, and a link to
  // nothing.png, which does not exist.
  ASSERT_EQ(::mkdir("folder.png", 0755), 0);
  write_file("file.txt", "not a folder");
  ASSERT_EQ(::symlink("nothing.png", "dangling.png"), 0);
  const Outcome run = kelhost({"fft", "--plot", c.plot}, kSignal);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, c.message);
  // A refused write must not have created the dangling link's target either.
  EXPECT_FALSE(exists("nothing.png"));
}

// TooLongInAFolder puts a 300-byte name under a real folder, so the refusal comes from the name's
// length, not a missing folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, KelhostPlotPlace,
    ::testing::Values(
        PlaceCase{"FolderMissing", "nowhere/x.png", "kelhost: cannot write nowhere/x.png: the folder nowhere does not exist\n"},
        PlaceCase{"AFolderThere", "folder.png", "kelhost: cannot write folder.png: it is a folder\n"},
        PlaceCase{"AFolderThereWithASlash", "./folder.png", "kelhost: cannot write ./folder.png: it is a folder\n"},
        PlaceCase{"AFileAsTheFolder", "file.txt/x.png", "kelhost: cannot write file.txt/x.png: file.txt is not a folder\n"},
        PlaceCase{"ALinkToNothing", "dangling.png", "kelhost: cannot write dangling.png: it is a symbolic link to no file\n"},
        PlaceCase{"TooLongInAFolder", "folder.png/" + std::string(300, 'x') + ".png",
                  "kelhost: cannot write folder.png/" + std::string(300, 'x') + ".png: File name too long\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KelhostPlot, AFolderWhereNoFileCanBeMadeIsRefused) {
  ASSERT_EQ(::mkdir("locked", 0555), 0);
  // If this process can still write into a 0555 folder, as root can, the locked case is skipped
  // and only /sys is tried.
  if (::access("locked", W_OK) != 0) {
    const Outcome run = kelhost({"fft", "--plot", "locked/x.png"}, kSignal);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "kelhost: cannot write locked/x.png: cannot create a file in locked: Permission denied\n");
  }
  // Whoever runs the test, root too, makes no file in /sys.
  const Outcome run = kelhost({"fft", "--plot", "/sys/kelhost-plot-test.png"}, kSignal);
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  // The reason after the /sys sentence differs between systems, so any text on one line is
  // accepted.
  EXPECT_TRUE(matches(run.err, "^kelhost: cannot write /sys/kelhost-plot-test.png: cannot create a file in /sys: "
                               "[^\n]+\n$"))
      << run.err;
}

TEST_F(KelhostPlot, ANewPictureHasTheModeOfANewFile) {
  // The umask is set in this process and kelhost inherits it. The expected mode is 0666 without
  // the masked bits: 022 gives 0644, 077 gives 0600, 002 gives 0664.
  for (const mode_t mask : {022, 077, 002}) {
    const mode_t before = ::umask(mask);
    // to_string prints the mask in decimal, so 022 names new18.png and 077 names new63.png.
    const std::string picture = "new" + std::to_string(mask) + ".png";
    const Outcome run = kelhost({"fft", "--plot", picture}, kSignal);
    ::umask(before);
    // The umask was restored just above, before this assertion, so a failing run leaves the test
    // process as it was.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(picture.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "umask " << mask;
  }
}

TEST_F(KelhostPlot, ReplacesAnOldPictureKeepingItsModeAndFollowsALink) {
  write_file("old.png", "old");
  // The existing picture's 0600 must survive replacement rather than take the mode of a new file.
  ASSERT_EQ(::chmod("old.png", 0600), 0);
  ASSERT_EQ(kelhost({"fft", "--plot", "old.png"}, kSignal).exit_code, 0);
  EXPECT_TRUE(is_png(read_file("old.png")));
  struct stat st {};
  ASSERT_EQ(::stat("old.png", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  ASSERT_EQ(::mkdir("real", 0755), 0);
  write_file("real/target.svg", "old");
  // The link must stay a link while its target is replaced, and real/ is checked for staging files
  // as well as the test folder.
  ASSERT_EQ(::symlink("real/target.svg", "link.svg"), 0);
  const Outcome run = kelhost({"fft", "--plot", "link.svg"}, kSignal);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(::lstat("link.svg", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_TRUE(is_svg(read_file("real/target.svg")));
  for (const std::string &name : entries(dir_ + "/real"))
    EXPECT_NE(name.rfind(".kelhost-plot-", 0), 0u) << "a staging file was left: " << name;
}

// A gnuplot of the test's own, first on the PATH: it says what it was
// handed, and fails or draws nothing when asked to.
std::string fake_gnuplot(const std::string &dir, const std::string &body) {
  // The folder is made on every call without checking the result, so a second call in one test
  // reuses it. It is returned for putting first on PATH.
  const std::string folder = dir + "/fakebin";
  ::mkdir(folder.c_str(), 0755);
  const std::string program = folder + "/gnuplot";
  write_file(program, "#!/bin/sh\n" + body);
  ::chmod(program.c_str(), 0755);
  return folder;
}

TEST_F(KelhostPlot, GnuplotNeverSeesTheOutputNameAndGetsSigpipeBack) {
  // The fake writes each argument on its own line to args.txt and its own SigIgn line from /proc
  // to sigign.txt, then prints "picture" on standard output.
  const std::string bin = fake_gnuplot(
      dir_, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + dir_ +
                "/args.txt\"\ngrep SigIgn /proc/$$/status > \"" + dir_ + "/sigign.txt\"\nprintf 'picture'\n");
  const std::string picture = "secret-name-\n!id.png";
  // /usr/bin and /bin follow the fake on PATH, so the commands inside the fake can be found.
  const Outcome run = kelhost({"fft", "--plot", picture}, kSignal, {"PATH=" + bin + ":/usr/bin:/bin"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The picture holds exactly what gnuplot wrote on standard output, though the picture's name was
  // never among gnuplot's arguments.
  EXPECT_EQ(read_file(picture), "picture") << "its standard output is the picture";
  const std::string args = read_file(dir_ + "/args.txt");
  EXPECT_EQ(args.find("secret-name"), std::string::npos) << args;
  // The arguments must start with --default-settings then -c, and no part of the picture's name
  // may appear among them.
  EXPECT_EQ(args.rfind("--default-settings\n-c\n", 0), 0u) << args;
  // "SigIgn:\t<hex mask>": SIGPIPE (13) is bit 12.
  const std::string sigign = read_file(dir_ + "/sigign.txt");
  ASSERT_EQ(sigign.rfind("SigIgn:", 0), 0u) << sigign;
  // strtoull skips the tab after "SigIgn:" and reads the mask in hex; a set bit 12 would mean
  // gnuplot was started with SIGPIPE ignored.
  const unsigned long long mask = std::strtoull(sigign.c_str() + 7, nullptr, 16);
  EXPECT_EQ(mask & (1ull << 12), 0u) << sigign;
}

struct FailureCase {
  const char *name;
  std::string body;  // the fake gnuplot's
  std::string said;  // what kelhost says after "gnuplot failed: "
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class KelhostPlotFailure : public KelhostPlot, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KelhostPlotFailure, LeavesTheOldPictureAndNoStagingFile) {
  const FailureCase &c = GetParam();
  const std::string bin = fake_gnuplot(dir_, c.body);
  write_file("keep.png", "old picture");
  // PATH holds only the fake's folder, so no other gnuplot can be found.
  const Outcome run = kelhost({"fft", "--plot", "keep.png"}, kSignal, {"PATH=" + bin});
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelhost: cannot draw keep.png: gnuplot failed: " + c.said + "\n");
  // The old bytes must remain whatever the fake wrote before failing.
  EXPECT_EQ(read_file("keep.png"), "old picture");
}

// Three ways to fail: a non-zero exit after partial output, exit 0 with no output, and the shell
// killing itself with signal 9 after partial output. Each has its own words after "gnuplot failed:
// ".
INSTANTIATE_TEST_SUITE_P(
    Rows, KelhostPlotFailure,
    ::testing::Values(FailureCase{"HalfAPictureThenAnError", "printf 'half'\necho 'it broke' >&2\nexit 1\n", "it broke"},
                      FailureCase{"SuccessWithoutAPicture", "exit 0\n", "it drew nothing"},
                      FailureCase{"KilledWhileDrawing", "printf 'half'\nkill -9 $$\n", "killed by signal 9"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KelhostPlot, NothingFiniteToDrawIsSaidSo) {
  write_file("keep.svg", "old picture");
  // Three NaN inputs give a spectrum with no finite value; keep.svg must still hold its old bytes
  // afterwards.
  const Outcome run = kelhost({"fft", "--plot", "keep.svg"}, "nan\nnan\nnan\n");
  expect_clean(run);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "kelhost: cannot draw keep.svg: no value of the spectrum is finite\n");
  EXPECT_EQ(read_file("keep.svg"), "old picture");
}

// ---------------------------------------------------------------------------
// What the picture shows.

// The x coordinates of every point of the SVG's data line (the one path
// drawn in gnuplot's first line colour), and of the plot's border.
struct SvgGeometry {
  std::vector<double> line_x;
  double left = NAN, right = NAN;
};

SvgGeometry svg_geometry(const std::string &svg) {
  SvgGeometry g;
  // Captures the x of each M (move) or L (line) point in a path's data.
  const std::regex number_pair("[ML](-?[0-9.]+),(-?[0-9.]+)");
  for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
    // Each path element is taken up to its "/>", and the kind is told by how the element begins.
    const std::string path = svg.substr(at, svg.find("/>", at) - at);
    // The data line is matched by gnuplot's first line colour exactly as written, spaces included;
    // the border is a black path containing a Z segment.
    const bool data = path.rfind("<path stroke='rgb(148,   0, 211)'", 0) == 0;
    const bool border = path.rfind("<path stroke='black'", 0) == 0 && path.find(" Z ") != std::string::npos;
    if (!data && !border) continue;
    std::vector<double> xs;
    for (auto m = std::sregex_iterator(path.begin(), path.end(), number_pair); m != std::sregex_iterator(); ++m)
      xs.push_back(std::stod((*m)[1]));
    if (data) g.line_x.insert(g.line_x.end(), xs.begin(), xs.end());
    if (border && !xs.empty()) {
      // left and right are the border's extreme x values; if several black closed paths match, the
      // last one found sets them.
      g.left = *std::min_element(xs.begin(), xs.end());
      g.right = *std::max_element(xs.begin(), xs.end());
    }
  }
  return g;
}

struct AxisCase {
  const char *name;
  std::vector<std::string> options;
  std::size_t n;
  const char *x_label;
};

void PrintTo(const AxisCase &c, std::ostream *os) { *os << c.name; }

class KelhostPlotAxis : public KelhostPlot, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(KelhostPlotAxis, RunsFromZeroToTheLastRow) {
  const AxisCase &c = GetParam();
  std::vector<std::string> args = {"fft", "--plot", "axis.svg"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // The x label tells an axis in hertz, given --rate, from one in row numbers.
  const Outcome run = kelhost(args, hex_text(support::random_values(c.n, 5)));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string svg = read_file("axis.svg");
  EXPECT_NE(svg.find(c.x_label), std::string::npos);
  const SvgGeometry g = svg_geometry(svg);
  ASSERT_FALSE(g.line_x.empty());
  ASSERT_FALSE(std::isnan(g.right));
  // The line starts at the left border (row 0) and ends at the right one
  // (the last row): the axis is not stretched to a round number beyond it.
  EXPECT_NEAR(*std::min_element(g.line_x.begin(), g.line_x.end()), g.left, 0.02);
  EXPECT_NEAR(*std::max_element(g.line_x.begin(), g.line_x.end()), g.right, 0.02);
}

// Worked ends: 1000 values at 11025 Hz end at row 500, 5512.5 Hz; 1030 values without a rate end
// at row k = 515; 1001 values at 1000 Hz end at row 500, 500·1000/1001 ≈ 499.5 Hz, below half the
// rate; 300000 values give 150001 rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, KelhostPlotAxis,
    ::testing::Values(AxisCase{"NyquistOfAnOddRate", {"--rate", "11025"}, 1000, "frequency (Hz)"},
                      AxisCase{"RowNumbersToNOverTwo", {}, 1030, "row k"},
                      AxisCase{"OddLengthEndsBelowHalfTheRate", {"--rate", "1000"}, 1001, "frequency (Hz)"},
                      AxisCase{"ManyRowsThinned", {"--rate", "44100", "--db"}, 300000, "frequency (Hz)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KelhostPlot, ALongSpectrumIsDrawnFromAFewThousandPoints) {
  // 150001 rows; the picture is 1000 pixels wide.
  const Outcome run = kelhost({"fft", "--plot", "long.svg"}, hex_text(support::random_values(300000, 9)));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(rows_of(run.out).size(), 150001u) << "every row still prints";
  const SvgGeometry g = svg_geometry(read_file("long.svg"));
  // At least 1000 points, one per pixel of width, yet at most 4100, far below the 150001 rows
  // printed.
  EXPECT_GT(g.line_x.size(), 1000u);
  EXPECT_LE(g.line_x.size(), 4000u + 100u) << "gnuplot repeats a point where it splits the line";
}

// A WAV file of 16-bit samples, written byte by byte.
std::string wav_bytes(const std::vector<int16_t> &frames, int channels, int rate) {
  // The u32 and u16 helpers append the least significant byte first, the little-endian order that
  // WAV fields use.
  std::string b;
  const auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&b](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  // frames holds interleaved samples, so the data size is 2 bytes per sample: 128 samples make 256
  // bytes and a RIFF size of 36 + 256 = 292.
  const auto data_size = static_cast<uint32_t>(2 * frames.size());
  b += "RIFF";
  u32(36 + data_size);
  b += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Byte rate and block align follow from 2 bytes per channel per frame: 8000·2·2 = 32000 and 2·2
  // = 4.
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  b += "data";
  u32(data_size);
  for (const int16_t s : frames) u16(static_cast<uint16_t>(s));
  return b;
}

TEST_F(KelhostPlot, TheTitleNamesTheFileTheChannelTheLengthAndTheWindow) {
#ifndef KELHOST_HAVE_SNDFILE
  GTEST_SKIP() << "this kelhost reads no audio";
#else
  std::vector<int16_t> frames;
  // Each j appends two samples, one per channel, giving 64 frames of two channels; the second of
  // each pair is 2000·cos(0.7j).
  for (int j = 0; j < 64; ++j) {
    frames.push_back(static_cast<int16_t>(1000 * std::sin(0.3 * j)));
    frames.push_back(static_cast<int16_t>(2000 * std::cos(0.7 * j)));
  }
  write_file("tones.wav", wav_bytes(frames, 2, 8000));
  const Outcome run = kelhost({"fft", "--channel", "2", "--window", "hann", "--plot", "t.svg", "tones.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string svg = read_file("t.svg");
  // The title joins the file, the channel asked for, the frame count and the window.
  EXPECT_NE(svg.find("<text>tones.wav, channel 2, n = 64, hann window</text>"), std::string::npos) << svg;
#endif
  write_file("sig.txt", kSignal);
  ASSERT_EQ(kelhost({"fft", "--plot", "s.svg", "sig.txt"}).exit_code, 0);
  // A text input's title carries only its name and its length.
  EXPECT_NE(read_file("s.svg").find("<text>sig.txt, n = 4</text>"), std::string::npos);
}

}  // namespace

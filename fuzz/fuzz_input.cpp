// Fuzzes kelhost's whole input path in-process: the bytes of a file as fft
// reads them (audio through libsndfile, raw numbers, a text table with its
// header, delimiter, quotes and --column) and as ifft reads them. The first
// four bytes choose the options:
//   byte 0  the command (fft or ifft) and --input;
//   byte 1  --column: none, a place 1 to 4, or a name;
//   byte 2  --channel, --delimiter and --skip-header;
//   byte 3  how many parts even a small text is read in, on threads.
// Each read runs twice on its own copy of the bytes, in parts on threads and
// on one thread, and must give the same answer: the same exit code, the same
// sentence, the same values bit for bit. What read_signal.h promises of each
// answer is checked too: success, or an input failure with one sentence
// that names the input and quotes its bytes so that they print. A broken
// rule aborts with a message, which libFuzzer reports as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kelhost/exit_codes.h"
#include "kelhost/options.h"
#include "kelhost/read_signal.h"
#include "fuzz/part_bytes.h"
#include "tests/support/bits.h"

namespace {

// How messages name the input: a name no sentence holds by chance.
constexpr std::string_view kName = "in.put";

[[noreturn]] void broken(const std::string &what, std::string_view bytes) {
  std::fprintf(stderr, "fuzz_input: %s (%zu bytes of input)\n", what.c_str(), bytes.size());
  std::abort();
}

using support::bits;

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits(a[i]) != bits(b[i])) return false;
  return true;
}

// The promise every answer keeps: success, or an input failure with one
// sentence (one line, not empty) that names the input.
void check_answer(kelhost::Failure failure, const std::string &error, std::string_view bytes) {
  if (failure == kelhost::Failure::kNone) return;
  if (failure != kelhost::Failure::kInput)
    broken("exit code " + std::to_string(kelhost::exit_code(failure)) + " for an input", bytes);
  if (error.empty()) broken("a failure without a sentence", bytes);
  if (error.find('\n') != std::string::npos) broken("a sentence of several lines: " + error, bytes);
  if (error.find(kName) == std::string::npos) broken("a sentence that does not name the input: " + error, bytes);
  // The sentence goes to a terminal: what it quotes of the input is shown as
  // quote_token (read_numbers.h) shows it, with no byte that does not print.
  for (const char c : error)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) broken("a raw control byte in: " + error, bytes);
}

kelhost::Options options_from(const std::uint8_t *head, bool *spectrum) {
  static constexpr kelhost::InputKind kInputs[] = {
      kelhost::InputKind::kAuto, kelhost::InputKind::kAuto, kelhost::InputKind::kText,
      kelhost::InputKind::kText, kelhost::InputKind::kAudio, kelhost::InputKind::kF64,
      kelhost::InputKind::kF32,  kelhost::InputKind::kS16};
  // Names the seeds' headers hold, and one none holds.
  static constexpr std::string_view kColumnNames[] = {"value", "re", "im", "n", "time", "b", "missing"};
  static constexpr char kDelimiters[] = {0, 0, 0, kelhost::kBlanks, ',', ';', '\t', 0};

  kelhost::Options options;
  *spectrum = (head[0] & 0x80) != 0;
  options.command = *spectrum ? kelhost::Command::kIfft : kelhost::Command::kFft;
  options.input = kInputs[head[0] % std::size(kInputs)];

  const unsigned column = head[1] % 16;
  if (column >= 1 && column <= 4) {
    options.column = column;
  } else if (column >= 5 && column < 5 + std::size(kColumnNames)) {
    options.column_name = kColumnNames[column - 5];
  }

  options.channel = head[2] % 4 == 3 ? 0 : head[2] % 4;  // 0 twice as often
  options.delimiter = kDelimiters[(head[2] >> 2) % std::size(kDelimiters)];
  options.skip_header = (head[2] & 0x20) != 0;

  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 4) return 0;
  bool spectrum = false;
  const kelhost::Options options = options_from(data, &spectrum);
  const std::string_view input(reinterpret_cast<const char *>(data) + 4, size - 4);
  const std::size_t part_bytes = fuzz::part_bytes_for(input.size(), data[3]);
  const std::string name(kName);

  if (!spectrum) {
    std::string bytes_parts(input), bytes_one(input);
    kelhost::Signal parts, one;
    std::string error_parts, error_one;
    const kelhost::Failure code_parts =
        kelhost::read_signal(options, name, bytes_parts, &parts, &error_parts, part_bytes);
    const kelhost::Failure code_one = kelhost::read_signal(options, name, bytes_one, &one, &error_one,
                                                           std::numeric_limits<std::size_t>::max());
    check_answer(code_one, error_one, input);
    if (code_parts != code_one || error_parts != error_one)
      broken("read in parts: \"" + error_parts + "\"; on one thread: \"" + error_one + "\"", input);
    if (code_one != kelhost::Failure::kNone) return 0;
    if (!same_bits(parts.values, one.values)) broken("the values read in parts differ", input);
    if (bits(parts.file_rate) != bits(one.file_rate) || parts.channel != one.channel)
      broken("the rate or channel read in parts differ", input);
  } else {
    std::string bytes_parts(input), bytes_one(input);
    std::vector<double> parts, one;
    std::size_t length_parts = 0, length_one = 0;
    std::string error_parts, error_one;
    const kelhost::Failure code_parts =
        kelhost::read_spectrum(options, name, bytes_parts, &parts, &length_parts, &error_parts, part_bytes);
    const kelhost::Failure code_one =
        kelhost::read_spectrum(options, name, bytes_one, &one, &length_one, &error_one,
                               std::numeric_limits<std::size_t>::max());
    check_answer(code_one, error_one, input);
    if (code_parts != code_one || error_parts != error_one)
      broken("read in parts: \"" + error_parts + "\"; on one thread: \"" + error_one + "\"", input);
    if (code_one != kelhost::Failure::kNone) return 0;
    if (!same_bits(parts, one)) broken("the values read in parts differ", input);
    if (length_parts != length_one) broken("the length read in parts differs", input);
    if (one.size() % 2 != 0) broken("a spectrum of an odd count of values", input);
  }
  return 0;
}

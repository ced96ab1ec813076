// The host's words: statuses, message pairs and service-call lines.
#include <gtest/gtest.h>

#include <string>

#include "refhost/refhost.h"

namespace {

using refhost::ServiceCall;

// A function name, a status code, and the sentence the host gives for them.
struct StatusRow {
  const char *function;
  int32_t status;
  const char *text;
};

// The same code can mean different things per function: 1, 2, 6 and 100 each have their own FFT
// and IFFT wording. A code a function does not list falls back to the generic "failed with status"
// sentence.
const StatusRow kStatuses[] = {
    {"FFT", 0, "FFT succeeded"},
    {"FFT", 1, "FFT could not obtain memory for its result or scratch block (or the length is too large)"},
    {"IFFT", 1, "IFFT could not obtain memory for its result or scratch block (or the length is too large)"},
    {"FFT", 2, "the argument of FFT has no value"},
    {"IFFT", 2, "the argument of IFFT has no value"},
    {"FFT", 6, "FFT needs one real vector of at least 2 values"},
    {"IFFT", 6,
     "IFFT needs a matrix of 2 columns (real and imaginary parts); with one row its imaginary part "
     "must be zero"},
    {"FFT", 13, "FFT needs a numeric matrix"},
    {"FFT", 17, "the host refused the argument of FFT"},
    {"FFT", 100,
     "FFT could not form the power-of-two length for its transform, or a transform kernel refused "
     "that length"},
    {"IFFT", 100, "IFFT could not form the power-of-two length for its transform"},
    {"FFT", 101, "a transform kernel of FFT failed"},
    {"IFFT", 300, "the transform kernel of IFFT refused the length of its transform"},
    // Codes a function does not use are not given another's meaning.
    {"FFT", 300, "FFT failed with status 300"},
    {"FFT", 42, "FFT failed with status 42"},
    {"IFFT", -1, "IFFT failed with status -1"},
};

TEST(RefhostDescribeStatus, GivesEachCodeItsSentence) {
  for (const StatusRow &row : kStatuses) {
    EXPECT_EQ(refhost::describe_status(row.function, row.status), row.text)
        << row.function << " " << row.status;
  }
}

// Only the module's two known code pairs get sentences; any other pair is echoed in order as
// "unknown message (a, b)".
TEST(RefhostDescribeMessage, KnowsTheModulesPairsAndOnlyThose) {
  EXPECT_EQ(refhost::describe_message(KELI_MSG_KERNEL_A, KELI_MSG_KERNEL_B), "the transform kernel failed");
  EXPECT_EQ(refhost::describe_message(KELI_MSG_NO_TABLE_A, KELI_MSG_NO_TABLE_B), "no memory for the module's registration tables");
  EXPECT_EQ(refhost::describe_message(188, 178), "unknown message (188, 178)");
  EXPECT_EQ(refhost::describe_message(1016, 1), "unknown message (1016, 1)");
}

// Fills the argument words in the order given; words past the list keep the ServiceCall default.
ServiceCall call(int32_t group, int32_t service, std::initializer_list<intptr_t> args, intptr_t result) {
  ServiceCall c;
  c.group = group;
  c.service = service;
  int i = 0;
  for (intptr_t a : args) c.args[i++] = a;
  c.result = result;
  return c;
}

struct LineRow {
  ServiceCall call;
  const char *line;
};

// Each known service prints its words by kind: addresses in hex, counts and codes in decimal. A
// null address result prints as "null" and a status as 0. An unknown service prints every word and
// its result in hex.
const LineRow kLines[] = {
    {call(138, 15, {1, 0x10, 0x20, 0x30, 0x40}, 0),
     "138/15 host_get_argument(1, 0x10, 0x20, 0x30, 0x40) -> 0"},
    {call(138, 45, {1}, 1), "138/45 host_check_argument(1) -> 1"},
    {call(138, 5, {1, 4, 2}, 0xabc0), "138/5 host_create_result(1, 4, 2) -> 0xabc0"},
    {call(138, 5, {1, -3, 2}, 0), "138/5 host_create_result(1, -3, 2) -> null"},
    {call(138, 7, {1}, 0xabc0), "138/7 host_result_data(1) -> 0xabc0"},
    {call(138, 10, {0x7f00, 256}, 0), "138/10 host_alloc(0x7f00, 256) -> 0"},
    {call(138, 12, {0x7f00}, 0), "138/12 host_free(0x7f00) -> 0"},
    {call(30, 70, {178, 188}, 0), "30/70 host_note(178, 188) -> 0"},
    {call(30, 4, {1016, 0}, 0), "30/4 host_fatal(1016, 0) -> 0"},
    {call(5, 3, {1, 0, 0, 0, 0xff}, 0), "5/3 unexpected_service(0x1, 0x0, 0x0, 0x0, 0xff) -> 0x0"},
};

// Each recorded call becomes one line: group/service, then the routine's name, its words, and its
// result.
TEST(RefhostFormatServiceCall, NamesTheServiceAndReadsEachWordAsItsKind) {
  for (const LineRow &row : kLines) EXPECT_EQ(refhost::format_service_call(row.call), row.line);
}

}  // namespace

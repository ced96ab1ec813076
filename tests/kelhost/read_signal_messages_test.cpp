// The sentences read_signal and read_spectrum refuse an input with go to a
// terminal: whatever bytes of the file they quote (a header's names, a
// token) are shown so that they print, and a sentence stays on one line. The
// rows are inputs fuzz_input found, or their kind; each names what the
// sentence must show of the file's bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "kelhost/options.h"
#include "kelhost/read_signal.h"

namespace {

struct HostileRow {
  const char *name;
  std::string bytes;
  std::string column_name;  // --column NAME; empty: none
  std::string shown;        // what the sentence shows of the bytes
};

void PrintTo(const HostileRow &row, std::ostream *out) { *out << row.name; }

std::vector<HostileRow> hostile_rows() {
  return {
      {"escape_in_quoted_header_name", "\"a\x1b[31mb\",c\n1,2\n", "missing", "\"a\\x1b[31mb\", \"c\""},
      {"carriage_return_in_quoted_header_name", "\"x\ry\";z\n1;2\n", "missing", "\"x\\x0dy\", \"z\""},
      {"bell_and_delete_in_blank_header", "\"\x07\" \"\x7f\"\n1 2\n", "missing", "\"\\x07\", \"\\x7f\""},
      {"quote_in_header_name", "\"say \"\"hi\"\"\",b\n1,2\n", "missing", "\"say \\x22hi\\x22\", \"b\""},
      {"escape_in_token", "1\n\x1b[2J\n", "", "\"\\x1b[2J\""},
  };
}

class ReadSignalMessages : public testing::TestWithParam<HostileRow> {};

TEST_P(ReadSignalMessages, QuoteTheFileBytesSoTheyPrint) {
  const HostileRow &row = GetParam();
  kelhost::Options options;
  options.column_name = row.column_name;
  std::string bytes = row.bytes;
  kelhost::Signal signal;
  std::string error;
  ASSERT_EQ(kelhost::read_signal(options, "in.txt", bytes, &signal, &error), kelhost::Failure::kInput);
  EXPECT_NE(error.find("in.txt"), std::string::npos) << error;
  EXPECT_NE(error.find(row.shown), std::string::npos) << error;
  for (const char c : error) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "raw byte " << int{b} << " in: " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadSignalMessages, testing::ValuesIn(hostile_rows()),
                         [](const testing::TestParamInfo<HostileRow> &info) { return std::string(info.param.name); });

}  // namespace

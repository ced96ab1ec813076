// Names made fit to show: on a terminal every control character and every
// byte of broken UTF-8 is written out, in a picture's label control
// characters go and broken UTF-8 becomes U+FFFD; text that is neither is
// kept byte for byte.
#include "kelhost/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  const char *name;
  std::string text;
  std::string printable;  // on standard error
  std::string label;      // in a picture
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class SafeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SafeText, Printable) { EXPECT_EQ(kelhost::printable(GetParam().text), GetParam().printable); }

TEST_P(SafeText, Label) { EXPECT_EQ(kelhost::label_text(GetParam().text), GetParam().label); }

const TextCase kTextRows[] = {
    {"PlainNameKept", "data/tones.wav", "data/tones.wav", "data/tones.wav"},
    {"QuotesBackslashesAndShellCharactersKept", "it's \"a\" \\ `b` @c | $d", "it's \"a\" \\ `b` @c | $d",
     "it's \"a\" \\ `b` @c | $d"},
    {"NewlineThatWouldForgeALine", "rec\n!id >pwned\n#.txt", "rec\\n!id >pwned\\n#.txt", "rec!id >pwned#.txt"},
    {"CarriageReturnTabAndEscape", "a\rb\tc\x1B[31md", "a\\rb\\tc\\e[31md", "abc[31md"},
    {"OtherC0BytesAndDelete", std::string("a\x01\x07\x7F" "b\0c", 7), "a\\x01\\x07\\x7Fb\\x00c", "abc"},
    {"C1ControlsAsUtf8", "a\xC2\x9B" "31mb\xC2\x85" "c", "a\\xC2\\x9B31mb\\xC2\\x85c", "a31mbc"},
    {"FirstPrintableAfterC1Kept", "\xC2\xA0|\xC2\x80", "\xC2\xA0|\\xC2\\x80", "\xC2\xA0|"},
    {"WellFormedUtf8Kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
    {"Latin1Byte", "caf\xE9.txt", "caf\\xE9.txt", "caf\xEF\xBF\xBD.txt"},
    {"BrokenSequenceCutShort", "a\xE2\x82", "a\\xE2\\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"OverlongSlash", "\xC0\xAF", "\\xC0\\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"AboveUnicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"LoneContinuationByte", "\x80", "\\x80", "\xEF\xBF\xBD"},
    {"Empty", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, SafeText, ::testing::ValuesIn(kTextRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

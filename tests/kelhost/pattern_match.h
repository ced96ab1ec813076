// A regular-expression search for the tests that read kelhost's output.
// Compiled once in pattern_match.cpp: <regex> instantiated at -O2 in every
// test source that checks a message would cost seconds of compiling each.
#pragma once

#include <string>

namespace kelhosttest {

// Whether pattern (ECMAScript syntax) matches somewhere in text.
[[nodiscard]] bool matches(const std::string &text, const std::string &pattern);

}  // namespace kelhosttest

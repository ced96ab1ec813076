/*
 * Compiles pattern afresh on each call, then searches text for it.
 */
#include "tests/kelhost/pattern_match.h"

#include <regex>

namespace kelhosttest {

bool matches(const std::string &text, const std::string &pattern) {
  return std::regex_search(text, std::regex(pattern));
}

}  // namespace kelhosttest

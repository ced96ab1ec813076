#include "kelhost/exit_codes.h"

#include <algorithm>

namespace kelhost {

namespace {

constexpr std::size_t kWidth = 78;
constexpr std::string_view kIndent = "     ";  // a wrapped meaning goes on under its first word

}  // namespace

std::string exit_status_help() {
  std::string text = "Exit status:";
  for (const ExitRow &row : kExitTable) {
    std::string line = "  " + std::to_string(row.code) + " ";
    bool fresh = false;  // line holds only the indent of a wrapped meaning
    std::string_view rest = row.meaning;
    while (!rest.empty()) {
      const std::size_t word_end = std::min(rest.find(' '), rest.size());
      const std::string_view word = rest.substr(0, word_end);
      if (!fresh && line.size() + 1 + word.size() > kWidth) {
        text += "\n" + line;
        line = kIndent;
        fresh = true;
      }
      if (!fresh) line += ' ';
      line += word;
      fresh = false;
      rest.remove_prefix(std::min(word_end + 1, rest.size()));
    }
    text += "\n" + line;
  }
  return text;
}

}  // namespace kelhost

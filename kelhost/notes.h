// What a run has to say on standard error: the sentences its stages gather,
// printed by main in order, each after "kelhost: ". A sentence often quotes
// a name the user gave, whose control characters would reach the terminal:
// note() writes them out (safe_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelhost/safe_text.h"

namespace kelhost {

using Notes = std::vector<std::string>;  // each fit for a terminal

inline void note(Notes *notes, std::string_view sentence) { notes->push_back(printable(sentence)); }

}  // namespace kelhost

// Text that came from a user, made fit to show: on a terminal, where a
// control byte in a file's name would otherwise move the cursor, recolour
// the screen or forge a line, and in a picture's labels, which gnuplot draws
// and an SVG reader parses as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kelhost {

// text with every control character written out: \n, \r, \t, \e as such,
// the other bytes below 0x20, 0x7F, the C1 controls U+0080..U+009F and each
// byte that is not part of well-formed UTF-8 as \xHH. Everything else,
// backslashes included, is kept as it is, so a plain name reads as typed.
[[nodiscard]] std::string printable(std::string_view text);

// text fit for a label: the control characters (bytes below 0x20, 0x7F and
// U+0080..U+009F) dropped, and each byte that is not part of well-formed
// UTF-8 replaced with U+FFFD, the replacement character.
[[nodiscard]] std::string label_text(std::string_view text);

}  // namespace kelhost

// The wording is compiled in the host core (hostcore/messages.cpp). A build
// that names this file instead of the core's library (the Octave bridge's
// mkoctfile line) still gets every sentence, and no second definition can
// meet the core's: no CMake target lists this file.
#include "hostcore/messages.cpp"
#include "hostcore/input_limit.cpp"

// One module per Octave session. See session.h.
#include "octave/session.h"

#include <cstdint>
#include <string>

#include "hostcore/host_core.h"
#include "hostcore/call_sentences.h"
#include "hostcore/messages.h"
#include "hostcore/own_folder.h"
#include "octave/refusal.h"
#include "octave/storage.h"

namespace kelioct {

namespace {

// The storage is declared first: it outlives the Core, which hands the
// module's last calls to it.
struct Session {
  OctaveStorage storage;
  hostcore::Core core;
  bool open = false;
  ~Session() { hostcore::core_close(core); }
};

// Destroyed when Octave unloads the oct-file: the module goes with it.
Session g_session;

[[noreturn]] void fail(const std::string &id, const std::string &text) {
  error_with_id(id.c_str(), "%s", text.c_str());
}

void open_module() {
  if (g_session.open) return;
  hostcore::core_close(g_session.core);
  g_session.core.storage = &g_session.storage;
  std::string error;
  // Beside the file this function is in: the oct-file's own folder.
  const std::string path = hostcore::module_beside(reinterpret_cast<const void *>(&open_module));
  if (hostcore::core_open(g_session.core, path, &error) != 0)
    fail("kelifft:load", "cannot load the kelifft module: " + error);
  g_session.open = true;
}

// The sentence for a status other than 0: a refused class in the package's
// own words.
std::string refusal_text(const CallWords &words, int32_t status, const octave_value &value) {
  const std::string said = status == KELI_STATUS_NOT_NUMERIC
                               ? std::string(words.wanted) + ", not " + what_is(value)
                               : hostcore::describe_status(words.name, status);
  return hostcore::refusal_sentence(said, status, words.length, words.rows, g_session.storage.messages());
}

}  // namespace

Matrix run_function(const CallWords &words, const octave_value &value) {
  open_module();
  hostcore::Core &core = g_session.core;
  OctaveStorage &storage = g_session.storage;
  const int function = hostcore::core_function(core, words.name);
  if (function == 0)
    fail("kelifft:name", std::string("the kelifft module registers no function named ") + words.name);

  if (!storage.begin_call(value))
    fail("kelifft:memory", std::string("no memory to hand the argument of ") + words.name + " to the module");
  int32_t status = 0;
  std::string error;
  const int ran = hostcore::core_call(core, function, &status, &error);
  storage.end_call();

  const std::string faults = hostcore::call_faults(core, ran, status, error);
  if (!faults.empty()) {
    storage.drop_result();
    fail("kelifft:host", std::string(words.name) + ": " + faults);
  }
  if (status != KELI_STATUS_OK) {
    storage.drop_result();
    fail("kelifft:status" + std::to_string(status), refusal_text(words, status, value));
  }
  return storage.take_result();
}

}  // namespace kelioct

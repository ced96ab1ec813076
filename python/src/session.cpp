// One module per Python process. See session.h.
#include "python/src/session.h"

#include <mutex>
#include <string>

#include "host/host_abi.h"
#include "hostcore/host_core.h"
#include "hostcore/call_sentences.h"
#include "hostcore/messages.h"
#include "hostcore/own_folder.h"
#include "python/src/storage.h"

namespace kelipy {

namespace {

struct Session {
  PythonStorage storage;
  hostcore::Core core;
  bool open = false;
};

// Everything a call reads or writes outside its own arrays lives here or is
// reached from here (the host context, its records and use marks, the
// storage's pool, the core's books): one lock guards it all.
std::mutex g_lock;
// Never destroyed: the module stays loaded until the process ends. Closed
// among the static destructors at exit, the Core would reach the host core's
// own lists of states after they were destroyed (AddressSanitizer caught it).
Session &g_session = *new Session;

// "" when the module is open, else why not.
std::string open_module() {
  if (g_session.open) return "";
  hostcore::core_close(g_session.core);
  g_session.core.storage = &g_session.storage;
  std::string error;
  // Beside the file this function is in: the extension's own folder.
  const std::string path = hostcore::module_beside(reinterpret_cast<const void *>(&open_module));
  if (hostcore::core_open(g_session.core, path, &error) != 0)
    return "cannot load the kelifft module: " + error;
  g_session.open = true;
  return "";
}

Outcome run_locked(const CallWords &words, const double *values, int32_t rows, int32_t cols) {
  Outcome out;
  out.text = open_module();
  if (!out.text.empty()) {
    out.kind = Outcome::kLoad;
    return out;
  }
  hostcore::Core &core = g_session.core;
  PythonStorage &storage = g_session.storage;
  const int function = hostcore::core_function(core, words.name);
  if (function == 0) {
    out.kind = Outcome::kLoad;
    out.text = std::string("the kelifft module registers no function named ") + words.name;
    return out;
  }
  storage.begin_call(values, rows, cols);
  int32_t status = 0;
  std::string error;
  const int ran = hostcore::core_call(core, function, &status, &error);
  storage.end_call();

  const std::string faults = hostcore::call_faults(core, ran, status, error);
  if (!faults.empty()) {
    storage.drop_result();
    out.kind = Outcome::kMisbehaved;
    out.text = std::string(words.name) + ": " + faults;
    return out;
  }
  if (status != KELI_STATUS_OK) {
    storage.drop_result();
    out.kind = Outcome::kRefused;
    out.status = status;
    out.text = hostcore::refusal_sentence(hostcore::describe_status(words.name, status), status,
                                          words.length, words.rows, storage.messages());
    return out;
  }
  out.rows = storage.result_rows();
  out.cols = storage.result_cols();
  out.values = storage.take_result(&out.pooled);
  return out;
}

}  // namespace

Outcome run_function(const CallWords &words, const double *values, int32_t rows, int32_t cols) noexcept {
  const std::lock_guard<std::mutex> hold(g_lock);
  try {
    return run_locked(words, values, rows, cols);
  } catch (...) {
    // Only the sentences allocate; the call itself has been settled.
    g_session.storage.drop_result();
    Outcome out;
    out.kind = Outcome::kMisbehaved;
    return out;
  }
}

}  // namespace kelipy

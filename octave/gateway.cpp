// __kelifft__(name, x): the MEX gateway behind FFT.m and IFFT.m. It loads the
// kelifft module installed beside this file once per session, calls the
// function `name` that the module registered with the one argument x, and
// turns every non-zero status into an Octave error with the identifier
// kelifft:statusN and the sentence the other hosts give.
//
// Error identifiers of the gateway's own:
//   kelifft:nargin   not exactly one argument for the function
//   kelifft:nargout  more than one output asked for
//   kelifft:load     the module is missing or is not a kelifft module
//   kelifft:name     no function of that name is registered
//   kelifft:memory   no memory to hand the argument over
//   kelifft:host     the module misbehaved towards its host
#include <dlfcn.h>

#include <string>

#include "mex.h"
#include "octave/mex_host.h"
#include "refhost/messages.h"  // the hosts' one wording of statuses and messages

namespace {

// The file name of the module, looked for in this gateway's own folder.
constexpr const char *kModuleFile = "libkelifft.so";

// The folder this gateway was loaded from, with its trailing slash.
std::string gateway_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void *>(&gateway_folder), &info) == 0 || info.dli_fname == nullptr)
    return "";
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

[[noreturn]] void fail(const std::string &id, const std::string &text) {
  mexErrMsgIdAndTxt(id.c_str(), "%s", text.c_str());
  throw 0;  // not reached: mexErrMsgIdAndTxt does not return
}

// The module goes when this gateway goes (clear, or the end of the session):
// unloading the gateway runs this destructor, in any MEX host.
struct UnloadWithGateway {
  ~UnloadWithGateway() { kelioct::module_unload(); }
} g_unload_with_gateway;

void load_module() {
  std::string error;
  if (kelioct::module_load(gateway_folder() + kModuleFile, &error) != 0) fail("kelifft:load", error);
}

// The error for a call that did not succeed, with every message the module raised.
void raise_failure(const std::string &name, const kelioct::CallOutcome &outcome) {
  if (outcome.no_argument_memory)
    fail("kelifft:memory", "no memory to hand the argument of " + name + " to the module");
  if (!outcome.fault.empty()) fail("kelifft:host", name + ": " + outcome.fault);
  std::string text = refhost::describe_status(name, outcome.status) + " (status " +
                     std::to_string(outcome.status) + ")";
  for (int i = 0; i < outcome.message_count; ++i)
    text += "; the module reported: " +
            refhost::describe_message(outcome.messages[i][0], outcome.messages[i][1]);
  fail("kelifft:status" + std::to_string(outcome.status), text);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[],
                                                                   int nrhs, const mxArray *prhs[]) {
  if (nrhs < 1 || !mxIsChar(prhs[0]))
    fail("kelifft:nargin", "__kelifft__ is called as __kelifft__(name, x) by FFT and IFFT");
  char *name_text = mxArrayToString(prhs[0]);
  const std::string name = name_text != nullptr ? name_text : "";
  mxFree(name_text);

  if (nrhs != 2) {
    fail("kelifft:nargin", name + " takes exactly one argument (called with " +
                               std::to_string(nrhs - 1) + ")");
  }
  if (nlhs > 1)
    fail("kelifft:nargout", name + " gives one result (asked for " + std::to_string(nlhs) + ")");

  load_module();
  const int function = kelioct::module_function(name);
  if (function == 0) fail("kelifft:name", "the kelifft module registers no function named " + name);

  kelioct::CallOutcome outcome;
  kelioct::module_call(function, prhs[1], &outcome);
  if (outcome.result == nullptr) raise_failure(name, outcome);
  plhs[0] = outcome.result;
}

// fake_script(module, scenario): scripts what the fake module's function
// "SCRIPT" does on its next calls, for the bridge's fault tests. `module` is
// the copy of the fake that the gateway loads beside it; dlopen of the same
// path reaches the same loaded library, so the gateway's calls run the script
// set here. The handle stays open, so the script survives until the gateway
// loads the library.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "mex.h"
#include "tests/support/fake_module.h"

namespace {

using fake::Step;

// Scenario name -> steps of "SCRIPT".
std::vector<Step> steps_of(const std::string &scenario) {
  if (scenario == "note") return {{fake::kNote, 178, 188}, {fake::kReturn, 101}};
  if (scenario == "leave_scratch") return {{fake::kAlloc, 0, 1 << 20}, {fake::kReturn, 100}};
  if (scenario == "no_result") return {{fake::kReturn, 0}};
  if (scenario == "foreign_free") return {{fake::kForeignSlot, 0}, {fake::kFree, 0}, {fake::kReturn, 0}};
  if (scenario == "double_free")
    return {{fake::kAlloc, 0, 64}, {fake::kCopySlot, 1, 0}, {fake::kFree, 0}, {fake::kFree, 1}, {fake::kReturn, 0}};
  if (scenario == "unexpected_service") return {{fake::kRaw, 138, 3, 138, 3}, {fake::kReturn, 0}};
  // 2 x 2 argument read row after row, 2 x 2 result written row after row:
  // the Octave result is twice the argument only if both conversions hold.
  if (scenario == "double_matrix")
    return {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 2, 2}, {fake::kCopyToResult, 0, 4},
            {fake::kReturn, 0}};
  if (scenario == "double_row")
    return {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 1, 4}, {fake::kCopyToResult, 0, 4},
            {fake::kReturn, 0}};
  return {};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int, mxArray *[], int nrhs,
                                                                   const mxArray *prhs[]) {
  if (nrhs != 2 || !mxIsChar(prhs[0]) || !mxIsChar(prhs[1]))
    mexErrMsgIdAndTxt("fake:usage", "fake_script(module, scenario)");
  char *path = mxArrayToString(prhs[0]);
  char *name = mxArrayToString(prhs[1]);
  const std::string scenario = name;
  void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  mxFree(path);
  mxFree(name);
  if (library == nullptr) mexErrMsgIdAndTxt("fake:load", "%s", dlerror());
  const auto script = reinterpret_cast<fake_script_fn>(dlsym(library, "fake_script"));
  const std::vector<Step> steps = steps_of(scenario);
  if (script == nullptr || steps.empty())
    mexErrMsgIdAndTxt("fake:scenario", "no fake_script, or no scenario %s", scenario.c_str());
  script(steps.data(), static_cast<int>(steps.size()));
}

// fake_script(module, scenario): scripts what the fake module's "FFT" does on
// its next calls, for the package's fault tests. `module` is the copy of the
// fake that the package's host loads beside it; dlopen of the same path
// reaches the same loaded library, so the host's calls run the script set
// here. The fake is configured to register "FFT" and "IFFT" the first time,
// before the host loads it. The handle stays open, so the script survives
// until the host loads the library.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "mex.h"
#include "tests/support/fake_module.h"

namespace {

using fake::Step;

// Scenario name -> steps of "FFT".
std::vector<Step> steps_of(const std::string &scenario) {
  if (scenario == "note") return {{fake::kNote, 178, 188}, {fake::kReturn, 101}};
  if (scenario == "leave_scratch") return {{fake::kAlloc, 0, 1 << 20}, {fake::kReturn, 100}};
  if (scenario == "no_result") return {{fake::kReturn, 0}};
  if (scenario == "foreign_free") return {{fake::kForeignSlot, 0}, {fake::kFree, 0}, {fake::kReturn, 0}};
  if (scenario == "double_free")
    return {{fake::kAlloc, 0, 64}, {fake::kCopySlot, 1, 0}, {fake::kFree, 0}, {fake::kFree, 1}, {fake::kReturn, 0}};
  if (scenario == "unexpected_service") return {{fake::kRaw, 138, 3, 138, 3}, {fake::kReturn, 0}};
  // A 1 x 4 argument and a 1 x 4 result for FFT, which promises 3 x 2.
  if (scenario == "wrong_shape")
    return {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 1, 4}, {fake::kCopyToResult, 0, 4},
            {fake::kReturn, 0}};
  // The 3 x 2 result FFT promises for 4 values, written row after row from
  // the argument and its double: the Octave result is [x; 2x]' only if the
  // host transposes the module's rows.
  if (scenario == "row_order")
    return {{fake::kGetArgument, 0}, {fake::kCreateResult, 1, 3, 2}, {fake::kCopyToResult, 0, 4},
            {fake::kReturn, 0}};
  return {};
}

bool g_configured = false;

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
  const auto configure = reinterpret_cast<fake_configure_fn>(dlsym(library, "fake_configure"));
  const auto script = reinterpret_cast<fake_script_fn>(dlsym(library, "fake_script"));
  const std::vector<Step> steps = steps_of(scenario);
  if (configure == nullptr || script == nullptr || steps.empty())
    mexErrMsgIdAndTxt("fake:scenario", "no fake_script, or no scenario %s", scenario.c_str());
  if (!g_configured) {
    fake::Config config;
    config.kelifft_names = true;
    configure(&config);
    g_configured = true;
  }
  script(steps.data(), static_cast<int>(steps.size()));
}

// The fake module's controls, found in a handle of the test's own: the host
// under test loads the library by itself, and the test scripts the module
// and reads what it observed through these.
#pragma once

#include <dlfcn.h>

#include <string>

#include "tests/support/fake_module.h"

struct FakeControls {
  void *handle = nullptr;
  fake_configure_fn configure = nullptr;
  fake_script_fn script = nullptr;
  fake_observations_fn observations = nullptr;
  fake_last_reference_fn last_reference = nullptr;
};

// Opens the fake module at `path` and finds every control, then leaves it
// unconfigured and without a script. Returns "" or why it could not.
inline std::string fake_controls_open(const char *path, FakeControls *c) {
  c->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (c->handle == nullptr) return dlerror();
  c->configure = reinterpret_cast<fake_configure_fn>(dlsym(c->handle, "fake_configure"));
  c->script = reinterpret_cast<fake_script_fn>(dlsym(c->handle, "fake_script"));
  c->observations = reinterpret_cast<fake_observations_fn>(dlsym(c->handle, "fake_observations"));
  c->last_reference =
      reinterpret_cast<fake_last_reference_fn>(dlsym(c->handle, "fake_last_reference"));
  if (!c->configure || !c->script || !c->observations || !c->last_reference)
    return std::string(path) + " lacks one of the fake module's controls";
  c->configure(nullptr);
  c->script(nullptr, 0);
  return "";
}

inline void fake_controls_close(FakeControls *c) {
  if (c->handle != nullptr) dlclose(c->handle);
  *c = FakeControls{};
}

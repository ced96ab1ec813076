// What the package's shared library offers its oct-files: everything else in
// it (the host core, the storage) stays hidden.
#pragma once

#define KELIOCT_EXPORT __attribute__((visibility("default")))

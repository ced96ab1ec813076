#!/usr/bin/env bash
# Everything a fresh machine needs to pass the whole suite: set-up, configure,
# build, test. Usage: scripts/test.sh [preset ...]
# Without a preset it runs, in turn: "default" (x86-64); "i386" (32-bit x86,
# the tests under qemu-i386); "asan" (everything under AddressSanitizer and
# UBSan); "memcheck" (valgrind over the module's entry tests and kelhost's
# integration tests, on the default build); "fuzz" (each libFuzzer target
# for a minute from its seed corpus, built with clang). Every preset named is
# run, and the script fails when any of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then presets=("$@"); else presets=(default i386 asan memcheck fuzz); fi
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh

failed=()
for preset in "${presets[@]}"; do
  echo "== preset $preset"
  if cmake --preset "$preset" &&
     cmake --build --preset "$preset" -j "$jobs" &&
     ctest --preset "$preset" -j "$jobs"; then
    :
  else
    failed+=("$preset")
  fi
done

if ((${#failed[@]})); then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi

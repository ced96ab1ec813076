#!/usr/bin/env bash
# Everything a fresh machine needs to pass the whole suite: set-up, configure,
# build, test. Usage: scripts/test.sh [preset ...]
# Without a preset it runs, in turn: "default" (x86-64); "i386" (32-bit x86,
# the tests under qemu-i386); "asan" (everything under AddressSanitizer and
# UBSan); "memcheck" (valgrind over the module's entry tests and kelhost's
# integration tests, on the default build); "fuzz" (each libFuzzer target
# for KELIFFT_FUZZ_SECONDS, 20 s, from its seed corpus, built with clang).
# Every preset named is run, and the script fails when any of them failed.
# The output ends with one line per preset: passed or the step that failed,
# CTest's count, and the seconds it took.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then presets=("$@"); else presets=(default i386 asan memcheck fuzz); fi
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh

# Tests run two to a core: many wait part of their time on the kelhost,
# gnuplot or valgrind processes they start, and the cores would idle then.
# The fuzz targets run for a fixed time each, one to a core, so that each
# gets a whole core for its time.
test_jobs() {
  if [ "$1" = fuzz ]; then echo "$jobs"; else echo $((2 * jobs)); fi
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
summaries=()
failed=()
for preset in "${presets[@]}"; do
  echo "== preset $preset"
  start=$SECONDS
  : >"$log"
  result=passed
  if ! cmake --preset "$preset"; then
    result="FAILED to configure"
  elif ! cmake --build --preset "$preset" -j "$jobs"; then
    result="FAILED to build"
  elif ! ctest --preset "$preset" -j "$(test_jobs "$preset")" | tee "$log"; then
    result="FAILED tests"
  fi
  [ "$result" = passed ] || failed+=("$preset")
  count=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
  # What this preset leaves out says why: tests/skipped_tests.txt of the
  # build tree CTest ran in, written by the configure step, one line a test
  # or rows ("memcheck." lines for the memcheck preset, which shares the
  # default tree).
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  tree=$(sed -n 's/^Test project //p' "$log" | head -n 1)
  if [ -s "$tree/tests/skipped_tests.txt" ]; then
    if [ "$preset" = memcheck ]; then mine=(grep '^memcheck\.'); else mine=(grep -v '^memcheck\.'); fi
    "${mine[@]}" "$tree/tests/skipped_tests.txt" | sed 's/^/skipped: /' || true
  fi
  note=
  if [ "$skipped" -gt 0 ]; then note=" ($skipped skipped, reasons above)"; fi
  summaries+=("$preset: $result${count:+; $count}$note; $((SECONDS - start)) s")
done

echo "== summary"
printf '%s\n' "${summaries[@]}"
if ((${#failed[@]})); then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi

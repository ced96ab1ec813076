#!/usr/bin/env bash
# Everything a fresh machine needs to pass the whole suite: set-up, configure,
# build, test. Usage: scripts/test.sh [preset ...]
# Without a preset it runs: "default" (x86-64); "i386" (32-bit x86, the tests
# under qemu-i386); "asan" (everything under AddressSanitizer and UBSan, built
# with clang); "fuzz" (each libFuzzer target for KELIFFT_FUZZ_SECONDS, 20 s,
# from its seed corpus, on the asan build); "memcheck" (valgrind over the
# module's entry tests and kelhost's integration tests, on the default build).
# Every preset named is run, and the script fails when any of them failed.
#
# While one preset's tests run, the next preset is configured and built
# beside them at the lowest priority (nice 19): tests that wait on the
# processes they start, and the last long test of a preset, leave a core
# idle, and the build takes only that. Its output is shown when its turn
# comes. The output ends with one line per preset: passed or the step that
# failed, CTest's count, and the seconds its build and its tests took.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then presets=("$@"); else presets=(default i386 asan fuzz memcheck); fi
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh

# Tests run two to a core: many wait part of their time on the kelhost,
# gnuplot or valgrind processes they start, and the cores would idle then.
# The fuzz targets run for a fixed time each, one to a core, so that each
# gets a whole core for its time.
test_jobs() {
  if [ "$1" = fuzz ]; then echo "$jobs"; else echo $((2 * jobs)); fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build PRESET: configure and build it; writes "<result> <seconds>" to
# $work/PRESET.built, the result "built" or the step that failed.
build() {
  local preset=$1 start=$SECONDS result=built
  if ! cmake --preset "$preset"; then
    result="FAILED to configure"
  elif ! cmake --build --preset "$preset" -j "$jobs"; then
    result="FAILED to build"
  fi
  echo "$((SECONDS - start)) $result" >"$work/$preset.built"
}

# tree PRESET: the build tree a preset's tests run in. The memcheck preset
# shares the default tree and the fuzz preset the asan tree: one compile
# serves both.
tree() {
  case $1 in
    memcheck) echo default ;;
    fuzz) echo asan ;;
    *) echo "$1" ;;
  esac
}

# beside CURRENT NEXT: whether NEXT may be built while CURRENT's tests run:
# only in another tree, so that no tree is configured while its own tests
# run.
beside() {
  [ "$(tree "$1")" != "$(tree "$2")" ]
}

summaries=()
failed=()
background=
for i in "${!presets[@]}"; do
  preset=${presets[$i]}
  echo "== preset $preset"
  if [ -n "$background" ]; then
    wait "$background" || true
    background=
    cat "$work/$preset.log"
  else
    build "$preset"
  fi
  read -r build_seconds result <"$work/$preset.built"

  next=${presets[$((i + 1))]:-}
  if [ -n "$next" ] && beside "$preset" "$next"; then
    (
      renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
      build "$next"
    ) >"$work/$next.log" 2>&1 </dev/null &
    background=$!
  fi

  log=$work/$preset.ctest
  : >"$log"
  start=$SECONDS
  if [ "$result" = built ]; then
    result=passed
    if ! ctest --preset "$preset" -j "$(test_jobs "$preset")" | tee "$log"; then
      result="FAILED tests"
    fi
  fi
  test_seconds=$((SECONDS - start))
  [ "$result" = passed ] || failed+=("$preset")
  count=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)

  # What this preset leaves out says why: tests/skipped_tests.txt of the
  # build tree CTest ran in, written by the configure step, one line a test
  # or rows (a preset that shares another's tree owns the lines that begin
  # with its name and a dot, "memcheck." for the memcheck preset).
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  tree_dir=$(sed -n 's/^Test project //p' "$log" | head -n 1)
  if [ -n "$tree_dir" ] && [ -s "$tree_dir/tests/skipped_tests.txt" ]; then
    if [ "$(tree "$preset")" != "$preset" ]; then
      mine=(grep "^$preset\\.")
    else
      mine=(grep -v -E '^(memcheck|fuzz)\.')
    fi
    "${mine[@]}" "$tree_dir/tests/skipped_tests.txt" | sed 's/^/skipped: /' || true
  fi
  note=
  if [ "$skipped" -gt 0 ]; then note=" ($skipped skipped, reasons above)"; fi
  summaries+=("$preset: $result${count:+; $count}$note; build $build_seconds s, tests $test_seconds s")
done

echo "== summary"
printf '%s\n' "${summaries[@]}"
echo "all: $SECONDS s"
if ((${#failed[@]})); then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi

#!/usr/bin/env bash
# The main job, from a fresh machine: install what the build needs, build the
# module and kelhost, and show the spectrum of two tones in noise. The
# example holds sin(2 pi 50 t) + 0.5 sin(2 pi 120 t) plus noise, sampled at
# 1000 Hz for one second; its strongest rows are 50 Hz (magnitude near 500,
# n/2 times the amplitude 1) and 120 Hz (near 250), far above the noise.
#
# Usage: scripts/example.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target kelhost kelifft

kelhost=build/default/kelhost/kelhost
example=examples/two_tones.txt
spectrum=$(mktemp)
trap 'rm -f "$spectrum"' EXIT

echo
echo "\$ $kelhost fft --rate 1000 $example"
"$kelhost" fft --rate 1000 "$example" >"$spectrum"
echo "$(grep -vc '^#' "$spectrum") rows, frequencies 0 to 500 Hz; the five strongest:"
head -n 1 "$spectrum"
# sed rather than head: it reads to the end, so sort never meets a closed pipe.
grep -v '^#' "$spectrum" | LC_ALL=C sort -k4,4gr | sed -n 1,5p

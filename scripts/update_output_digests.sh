#!/usr/bin/env bash
# Regenerates tests/module/output_digests.txt: the digest of every row of the
# output digest table, and the C library fingerprint they hold under, for
# x86-64 (preset default) and i386 (preset i386, run under qemu-i386).
# Run it only after a deliberate change of output bits, or for new rows, and
# say in the commit which bits changed and why.
# Usage: scripts/update_output_digests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=3

out=tests/module/output_digests.txt
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

{
  echo "# Output digests of \"FFT\" and \"IFFT\" per target, with the fingerprint of the C"
  echo "# library's sin, cos, log and pow they hold under. Written by"
  echo "# scripts/update_output_digests.sh; checked by tests/module/output_digest_test."
} > "$tmp"

for preset in default i386; do
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset" -j "$jobs" --target print_output_digests > /dev/null
  tool=build/$preset/tests/module/print_output_digests
  echo "" >> "$tmp"
  if [ "$preset" = i386 ]; then
    qemu-i386 -L /usr/lib32 "$tool" >> "$tmp"
  else
    "$tool" >> "$tmp"
  fi
done

mv "$tmp" "$out"
trap - EXIT
echo "wrote $out"

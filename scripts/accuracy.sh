#!/usr/bin/env bash
# Regenerates the tables of docs/accuracy.md: builds the accuracy tool of the
# "bench" preset and puts its output between the two marker lines of the
# page. Takes about a minute. Usage: scripts/accuracy.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target accuracy_table

page=docs/accuracy.md
tables=$(mktemp)
next=$(mktemp)
trap 'rm -f "$tables" "$next"' EXIT
build/bench/bench/accuracy_table >"$tables"
awk -v tables="$tables" '
  /^<!-- tables begin/ { print; while ((getline line < tables) > 0) print line; skip = 1; next }
  /^<!-- tables end/ { skip = 0 }
  !skip { print }
' "$page" >"$next"
grep -q '^<!-- tables end' "$next" || { echo "accuracy.sh: markers missing in $page"; exit 1; }
cp "$next" "$page"
echo "accuracy.sh: $page updated"

#!/usr/bin/env bash
# The module exports exactly mcn_main, and loading it runs nothing of ours:
# no static initialiser, no constructor function.
set -euo pipefail
lib=$1
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[A-Z]$/ && $2 != "A" {print $3}' | sort)
if [ "$exports" != "mcn_main" ]; then
  echo "exports of $lib:"; echo "$exports"
  exit 1
fi
if nm -C "$lib" | grep -E '_GLOBAL__sub_I|__static_initialization|constructor'; then
  echo "$lib runs code when it is loaded"
  exit 1
fi
echo "exports: $exports; no initialisers"

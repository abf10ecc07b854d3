#!/usr/bin/env bash
# Configures and builds one build tree.  Usage: scripts/build.sh [release|asan|tsan]
# The tsan tree holds only the tests that run the decode-ahead worker, under ThreadSanitizer.
# MIRELUNE_WERROR=ON makes warnings errors (the test command sets it).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
targets=()
case "$kind" in
  release) dir="$here/build"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    dir="$here/build-asan"; extra=(-DCMAKE_BUILD_TYPE=Debug -DMIRELUNE_SANITIZE=ON) ;;
  tsan)    dir="$here/build-tsan"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELUNE_TSAN=ON -DMIRELUNE_BENCH=OFF)
           targets=(--target jpeg_tests step_ahead_tests) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$here" -B "$dir" -G Ninja "${extra[@]}" -DMIRELUNE_WERROR="${MIRELUNE_WERROR:-OFF}" >/dev/null
cmake --build "$dir" "${targets[@]}"

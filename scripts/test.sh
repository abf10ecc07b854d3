#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer trees and runs every test in both,
# builds and checks the Debian package, and runs the fuzz targets briefly.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
export MIRELUNE_WERROR=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="$(nproc)"

status=0
for kind in release asan; do
  echo "== build ($kind)"
  "$here/scripts/build.sh" "$kind"
  dir="$here/build"; [ "$kind" = asan ] && dir="$here/build-asan"
  echo "== tests ($kind)"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
# The decode-ahead worker's tests under ThreadSanitizer (a small tree: those tests only).
echo "== build (tsan)"
"$here/scripts/build.sh" tsan
echo "== tests (tsan)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp"
"$here/build-tsan/tests/jpeg/jpeg_tests" --gtest_filter='*DecodeAhead*' || status=1
# Stepping through a folder in the main window (offscreen) while the worker decodes ahead.
"$here/build-tsan/tests/test1/step_ahead_tests" || status=1
# The package build is the Release build with Debian's hardening flags (warnings are errors
# here too), checked as a packager and a user would.
echo "== package"
if deb="$("$here/scripts/package.sh")"; then
  "$here/scripts/check-package.sh" "$deb" "$here/tests/samples/wmf/libwmf/ant.wmf" || status=1
else
  status=1
fi
echo "== fuzz (short runs)"
"$here/scripts/fuzz.sh" 20 || status=1
exit $status

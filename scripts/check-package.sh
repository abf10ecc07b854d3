#!/usr/bin/env bash
# Checks a built package: lintian (no errors), the desktop entry and the AppStream file as
# installed, and, as root, an install and a purge in a throwaway copy of this system (an
# overlay of / in a mount namespace of its own, so the machine itself is never touched):
# the installed viewer's tools run, and the purge leaves no file behind.
# Usage: scripts/check-package.sh DEB [PICTURE]
set -euo pipefail
deb="$(realpath "$1")"
picture="${2:-}"
status=0

echo "== lintian"
lintian --fail-on error --display-level ">=info" "$deb" || status=1

contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
echo "== desktop-file-validate"
desktop-file-validate "$contents/usr/share/applications/mirelune.desktop" || status=1
echo "== appstreamcli validate"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml || status=1

echo "== install and purge in a throwaway root"
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: needs root and mount namespaces"
  exit $status
fi
"$(dirname "$0")/package-roundtrip.sh" "$deb" "$picture" || status=1
exit $status

#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Mirelune need.
# Safe to run again: apt-get only installs what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libjpeg62-turbo-dev
  # help file compiler (chmcmd)
  fp-utils-3.2.2
  # tests, benchmarks, fuzzing (locales: the sources from which the tests compile a French locale)
  libgtest-dev libgmock-dev libbenchmark-dev locales
  clang libclang-rt-14-dev
  # real-window tests and screenshots
  xvfb xdotool x11-utils imagemagick
  # a window manager that draws title bars in the screenshots
  openbox
  # the accessibility bus and a client of it, on a session bus of the test's own
  at-spi2-core python3-pyatspi dbus-daemon
  # fonts asked for by name (Arial metrics)
  fonts-liberation
  # metafiles from Office ask for Calibri and Cambria: fonts of the same metrics
  fonts-crosextra-carlito fonts-crosextra-caladea
  # "Symbol" is served by a symbol-encoded font (URW), and symbols that a stand-in font lacks
  # are drawn with DejaVu Sans
  fonts-urw-base35 fonts-dejavu-core
  # the peer viewer the launch benchmark compares with
  feh
  # reference decoders and renderers used by the tests
  libjpeg-turbo-progs libwmf-bin emf2svg librsvg2-bin
  # the Debian package and its checks
  lintian desktop-file-utils appstream
  # the viewer as a native Wayland client under a headless compositor, driven and seen
  qt6-wayland sway grim wtype jq
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

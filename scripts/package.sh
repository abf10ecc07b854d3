#!/usr/bin/env bash
# Builds the Debian package dist/mirelune_<version>_<arch>.deb: a Release build with Debian's
# default hardening flags, installed into a staging folder, binaries stripped, dependencies
# computed from the binaries.  MIRELUNE_WERROR=ON (as the test command sets it) makes any
# warning of that build an error.  Prints the package's path; the build's output goes to stderr.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" >&2

version="$(sed -n 's/^project(Mirelune VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
build="$here/build-package"
# Laid out as dpkg-shlibdeps expects: debian/control beside the package's folder debian/mirelune.
stage="$build/debian/mirelune"
out="$here/dist/mirelune_${version}_${arch}.deb"

# The flags a Debian package build passes, with every hardening feature on.
# Given on the command line, so that a tree configured before takes them too; CMake reads no
# CPPFLAGS (where _FORTIFY_SOURCE is): they go before the compiler flags.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DMIRELUNE_TESTS=OFF -DMIRELUNE_BENCH=OFF -DMIRELUNE_WERROR="${MIRELUNE_WERROR:-OFF}" >/dev/null
cmake --build "$build" >&2

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
binaries=("$stage/usr/libexec/mirelune/mirelune" "$stage/usr/bin/mirelune-render" "$stage/usr/bin/mirelune-thumbnailer")
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${binaries[@]}"

gzip -9n "$stage"/usr/share/man/man1/*.1
doc="$stage/usr/share/doc/mirelune"
install -d "$doc"
install -m 0644 "$here/packaging/copyright" "$doc/copyright"
# A native package's changelog, dated by the last commit so that the package is reproducible.
when="$(git -C "$here" log -1 --format=%cD 2>/dev/null || date -R)"
export SOURCE_DATE_EPOCH="$(date -d "$when" +%s)"  # dpkg-deb clamps the files' times to it
printf 'mirelune (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Mirelune developers <dev@mirelune.org>  %s\n' \
  "$version" "$version" "$when" | gzip -9n > "$doc/changelog.gz"

# Dependencies from the libraries the binaries link (dpkg-shlibdeps finds the package's
# folder by its DEBIAN folder).
install -d "$stage/DEBIAN"
printf 'Source: mirelune\n\nPackage: mirelune\nArchitecture: any\n' > "$build/debian/control"
depends="$(cd "$build" && dpkg-shlibdeps -O "${binaries[@]#"$build/"}" | sed -n 's/^shlibs:Depends=//p')"

chmod -R u+rwX,go+rX,go-w "$stage"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$here/packaging/control.in" > "$stage/DEBIAN/control"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$here/dist"
rm -f "$here/dist"/mirelune_*.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
echo "$out"

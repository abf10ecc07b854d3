#!/usr/bin/env bash
# Installs a package with apt-get in a throwaway copy of this system, runs its commands once,
# purges it, and fails when anything it brought stays behind.  The copy is an overlay of /
# whose changes go to a scratch folder, in a mount namespace of its own: the machine's own
# files and package database are never changed.  Needs root.
# Usage: scripts/package-roundtrip.sh DEB [PICTURE]
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  exec unshare -m --propagation private "$0" --inside "$@"
fi
shift
deb="$(realpath "$1")"
picture="${2:-}"

scratch="$(mktemp -d)"
mount -t tmpfs tmpfs "$scratch"
mkdir "$scratch/changes" "$scratch/work" "$scratch/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/changes,workdir=$scratch/work" "$scratch/root"
root="$scratch/root"
mount --bind /proc "$root/proc"
mount --rbind /dev "$root/dev"
mkdir -p "$root/tmp/package"
cp "$deb" "$root/tmp/package/"
[ -n "$picture" ] && cp "$picture" "$root/tmp/package/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

status=0
in_root apt-get install -y -qq --no-install-recommends "/tmp/package/$(basename "$deb")" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; echo "FAIL: apt-get install"; exit 1; }
echo "installed files:"
in_root dpkg -L mirelune | sed 's/^/  /'
# The commands on the PATH, as a user finds them.
in_root sh -c 'readlink -f "$(command -v mirelune)"' | sed 's/^/  mirelune -> /'
if [ -n "$picture" ]; then
  name="$(basename "$picture")"
  in_root mirelune-thumbnailer -s 64 "/tmp/package/$name" /tmp/package/thumbnail.png || { echo "FAIL: thumbnailer"; status=1; }
  in_root mirelune-render "/tmp/package/$name" /tmp/package/render.png >/dev/null || { echo "FAIL: render tool"; status=1; }
fi
rm -rf "$root/tmp/package"
in_root apt-get purge -y -qq mirelune >"$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log"; echo "FAIL: purge"; exit 1; }

# What the install and the purge changed, less the package manager's own records and logs
# and the manual's index, which man-db's trigger rebuilds (a database that never comes out
# byte for byte the same).  A file rewritten by a trigger (the menu's MIME cache) counts only
# when it now differs.
left=()
while IFS= read -r -d '' f; do
  rel="${f#"$scratch/changes"}"
  case "$rel" in
    /var/lib/dpkg/* | /var/lib/apt/* | /var/cache/apt/* | /var/cache/debconf/* | /var/cache/man/* | /var/log/* | /tmp/* | /root/*) continue ;;
  esac
  if [ -f "$f" ] && [ -f "$rel" ] && cmp -s "$f" "$rel"; then continue; fi
  left+=("$rel")
done < <(find "$scratch/changes" -mindepth 1 ! -type d -print0)
umount -R "$root" 2>/dev/null || true
if [ ${#left[@]} -gt 0 ]; then
  echo "FAIL: left behind after the purge:"
  printf '  %s\n' "${left[@]}"
  exit 1
fi
echo "purged: nothing left behind"
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from a clean copy of the tree (its tests run at build time), has
# lintian check it, unpacks it into a temporary root and runs the unpacked program from an
# empty folder: the music must play and nothing may appear in that folder. The package is
# built and checked again only when a file of the tree changed; it is kept in build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${SL_PACKAGE_DIR:-build-package}
mkdir -p "$out"

work=$(mktemp -d --tmpdir silver-lagoon-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tree as git sees it, changes not yet committed included.
stamp=$({ git ls-files -co --exclude-standard -z | xargs -0 sha256sum 2>/dev/null || true; } | sha256sum | cut -d' ' -f1)
version=$(dpkg-parsechangelog -S Version)
deb=$out/silver-lagoon_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb

if [ -f "$deb" ] && [ "$(cat "$out/stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "package: $deb is up to date"
else
  rm -f "$out/stamp"
  mkdir "$work/silver-lagoon"
  git ls-files -co --exclude-standard -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -x -C "$work/silver-lagoon"
  echo "package: dpkg-buildpackage (log in $out/build.log)"
  if ! (cd "$work/silver-lagoon" &&
        DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b) \
        >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "package: dpkg-buildpackage failed" >&2
    exit 1
  fi
  cp "$work/silver-lagoon_${version}"_*.deb "$out/"
  echo "package: lintian"
  result=0
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || result=$?
  # Root is how this runs in a container; lintian only says it would rather not.
  printf '%s\n' "$report" | grep -v "running with root privileges" || true
  if [ "$result" -ne 0 ]; then
    echo "package: lintian found errors or warnings" >&2
    exit 1
  fi
  echo "$stamp" >"$out/stamp"
fi

# The unpacked program, run from an empty folder by a normal user (nobody, when this runs as
# root), who may not write beside the program's data.
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/home" "$work/out"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown 65534:65534 "$work/home" "$work/out"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
status=0
(cd "$work/home" && "${as_user[@]}" env HOME="$work/home" "$work/root/usr/games/silver-lagoon" \
   --headless --keys "3 5 9 8 7 3" --stop-after 6 --wav "$work/out/music.wav" >/dev/null) || status=$?
if [ "$status" -ne 3 ]; then
  echo "package: the unpacked program ended with status $status, not 3 (--stop-after)" >&2
  exit 1
fi
if [ -n "$(ls -A "$work/home")" ]; then
  echo "package: the unpacked program wrote into its folder: $(ls -A "$work/home")" >&2
  exit 1
fi
# 16-bit samples after the 44-byte header: the loudest must be well above silence.
peak=$(od -An -t d2 -v -j 44 "$work/out/music.wav" |
       awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
if [ "$peak" -lt 1000 ]; then
  echo "package: the unpacked program's music is silent (peak $peak)" >&2
  exit 1
fi
# The video module, found from the unpacked program's own place.
status=0
(cd "$work/home" && "${as_user[@]}" env HOME="$work/home" "$work/root/usr/games/silver-lagoon" \
   --headless --keys "3 0" --stop-after 2 --video "$work/out/video.mp4" >/dev/null) || status=$?
if [ "$status" -ne 3 ] || [ ! -s "$work/out/video.mp4" ]; then
  echo "package: the unpacked program wrote no MP4 (status $status)" >&2
  exit 1
fi
echo "package: the unpacked program plays (peak $peak of 32767), writes an MP4 and leaves its folder empty"

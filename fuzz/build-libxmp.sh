#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds Debian's libxmp (the version the program links) with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, so the fuzzers see faults inside it.
# The source comes from Debian's own source package, through a private apt list: the system's
# apt configuration is left as it is. Skipped when PREFIX already holds the library.
# Usage: fuzz/build-libxmp.sh [PREFIX]   (default build-fuzz/libxmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:-$root/build-fuzz/libxmp}")
# libxmp's mixers shift negative samples left on purpose (arithmetic on every compiler we use),
# so that check alone is left out. Its reports stay recoverable, so that fuzz/ubsan.supp can
# name one; UBSAN_OPTIONS=halt_on_error=1 stops at any other.
flags="-g -O2 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize=shift-base \
-fsanitize=fuzzer-no-link"
if [ -f "$prefix/lib/libxmp.a" ] && [ "$(cat "$prefix/flags" 2>/dev/null)" = "$flags" ]; then
  echo "libxmp: already built in $prefix"
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
work=$(mktemp -d "$prefix.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/download"
# The suite the system installs from, as a deb-src line.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
echo "deb-src http://deb.debian.org/debian $suite main" >"$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$work/lists" -o Debug::NoLocking=1)
apt-get "${apt_options[@]}" update -qq
version=$(dpkg-query -W -f='${source:Version}' libxmp4 2>/dev/null || true)
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only -qq "libxmp${version:+=$version}")
dpkg-source -x "$work"/download/libxmp_*.dsc "$work/source" >/dev/null

cd "$work/source"
./configure -q CC=clang CFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
  --prefix="$prefix" --enable-static --disable-shared
make -s -j "$(nproc)"
make -s install
echo "$flags" >"$prefix/flags"
echo "libxmp: built in $prefix"

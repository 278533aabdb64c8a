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
# The player's per-tick code and the mixers run thousands of times an input; tracing their
# comparisons (loop counters, sample positions) would cost half the fuzzer's time and guide
# nothing, so they keep edge coverage and the sanitizers but not comparison tracing.
hot_objects="src/mix_all.o src/mixer.o src/mix_paula.o src/player.o src/virtual.o src/lfo.o src/period.o src/control.o"
stamp="$flags; untraced comparisons: $hot_objects"
if [ -f "$prefix/lib/libxmp.a" ] && [ "$(cat "$prefix/flags" 2>/dev/null)" = "$stamp" ]; then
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
# shellcheck disable=SC2086
make -s -j "$(nproc)" CPPFLAGS=-fno-sanitize-coverage=trace-cmp $hot_objects
make -s -j "$(nproc)"
make -s install
echo "$stamp" >"$prefix/flags"
echo "libxmp: built in $prefix"

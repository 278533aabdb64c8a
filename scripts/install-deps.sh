#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: install-deps.sh [run|web|test]...
# Installs the Debian packages a purpose needs, when any is missing; what it installs goes to
# standard error, so that standard output stays the program's.
set -euo pipefail
# What each purpose needs, from Debian: running the program in a window or a terminal (and
# building it), the page, the tests. Without arguments, all three.
run_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libxext-dev libasound2-dev
              libxmp-dev libpng-dev zlib1g-dev console-data libavformat-dev libavcodec-dev libavutil-dev
              libswresample-dev libchafa-dev libsoundtouch-dev)
web_packages=(emscripten nodejs dpkg-dev autoconf automake libtool cmark)  # dpkg-dev: apt-get source unpacks with dpkg-source
test_packages=(libgtest-dev libebur128-dev libfftw3-dev xvfb openmpt123 xmp clang libclang-rt-dev
               dpkg-dev debhelper lintian desktop-file-utils appstream man-db libvterm-dev chromium firefox-esr xdotool ffmpeg)
purposes=("$@")
((${#purposes[@]})) || purposes=(run web test)
packages=()
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    run) packages+=("${run_packages[@]}") ;;
    web) packages+=("${run_packages[@]}" "${web_packages[@]}") ;;
    test) packages+=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
    *) echo "$0: no such purpose: $purpose (run, web or test)" >&2; exit 2 ;;
  esac
done
sudo_cmd=()  # root (a fresh container) has no sudo and needs none
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq >&2
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
# Earlier versions of this script added a deb-src entry to the system's apt configuration for
# the page's build, which now reads one of its own (scripts/build-web.sh): that file goes again.
for old_entry in /etc/apt/sources.list.d/silver-lagoon-src.{sources,list}; do
  if [ -e "$old_entry" ]; then
    echo "Removing $old_entry (the page's build reads its own deb-src entries now)" >&2
    "${sudo_cmd[@]}" rm -f "$old_entry"
  fi
done

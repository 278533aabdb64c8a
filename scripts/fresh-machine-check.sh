#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What each way in installs on a fresh Debian machine of this release, and how big it is:
# debootstraps a minimal base, then in a copy of it for each purpose runs, in a chroot, on a
# clone of this repository's HEAD:
#   run   ./run.sh --headless --keys "3 0 +5 q" --text-dump /dev/stdout, which must print only
#         the final text screen on standard output and install no test or page tool;
#   web   scripts/install-deps.sh web (what ./run.sh --web installs before it builds the page),
#         and with --build-page scripts/build-web.sh too;
#   test  scripts/install-deps.sh test (what ./test.sh installs before it builds).
# Prints, and writes to REPORT, each purpose's packages and installed size (the sum of their
# Installed-Size) beyond the base. Downloads some 1.5 GB from Debian's mirror; needs root.
# Not part of ./test.sh for that reason.
# Usage: scripts/fresh-machine-check.sh [--base DIR] [--build-page] [--report REPORT] [PURPOSE...]
#   --base DIR  start from DIR, an earlier debootstrap of this release (copied, never changed)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
base_from="" build_page="" report=$repo/build/fresh-machine/report.txt purposes=()
while (($#)); do
  case "$1" in
    --base) base_from=$(realpath "$2"); shift 2 ;;
    --build-page) build_page=1; shift ;;
    --report) report=$(realpath -m "$2"); shift 2 ;;
    run|web|test) purposes+=("$1"); shift ;;
    *) echo "$0: unknown argument: $1" >&2; exit 2 ;;
  esac
done
((${#purposes[@]})) || purposes=(run web test)
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || {
  echo "Installing debootstrap" >&2
  apt-get install -y -qq --no-install-recommends debootstrap >&2
}

release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
# The machine's own Debian entries, as binary ones: the fresh machine installs from the same
# mirrors and suites (security updates included) as this one.
debian_sources=$(scripts/deb-src-sources.sh | sed 's/^Types: deb-src$/Types: deb/')
mirror=$(awk '/^URIs:/ {print $2; exit}' <<<"$debian_sources")
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d /var/tmp/silver-lagoon-fresh.XXXXXX)
# Every mount is made in a mount namespace of its own (below), gone when it ends: removing the
# folder never reaches through into the real /dev or /proc.
trap 'rm -rf --one-file-system "$work"' EXIT
mkdir -p "$work/archives/partial" "$(dirname "$report")"

# in_chroot ROOT COMMAND: COMMAND in bash in ROOT, with /proc, /dev and /sys, the shared
# package cache, and a clean environment.
in_chroot() {
  local root=$1
  shift
  unshare --mount --propagation private bash -c '
    set -e
    root=$1 archives=$2
    shift 2
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"
  ' in_chroot "$root" "$work/archives" "$*"
}

# installed ROOT: "package size-in-KiB" for each package installed in ROOT, sorted.
installed() {
  chroot "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Installed-Size}\n' |
    awk '$1 == "ii" {print $2, ($3 == "" ? 0 : $3)}' | sort
}

base=$work/base
if [ -n "$base_from" ]; then
  echo "Copying the base from $base_from" >&2
  cp -a "$base_from" "$base"
else
  echo "Debootstrapping $release (minbase) from $mirror" >&2
  debootstrap --variant=minbase "$release" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    cat "$work/debootstrap.log" >&2
    exit 1
  }
fi
rm -f "$base/etc/apt/sources.list"
printf '%s\n' "$debian_sources" >"$base/etc/apt/sources.list.d/debian.sources"
cp /etc/resolv.conf "$base/etc/resolv.conf"
# Packages' scripts start no services in the chroot.
printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
chmod +x "$base/usr/sbin/policy-rc.d"
in_chroot "$base" 'apt-get update -qq' >&2
installed "$base" >"$work/base.packages"

failed=0
results=()
# A test or page tool the run's set-up must not bring in.
not_for_run='^(emscripten|chromium|chromium-.*|firefox-esr|nodejs|clang|clang-[0-9]+|lintian|googletest|libgtest-dev|xvfb)$'
for purpose in "${purposes[@]}"; do
  root=$work/$purpose
  echo "== $purpose: a fresh machine" >&2
  cp -a "$base" "$root"
  git clone -q "$repo" "$root/root/silver-lagoon"
  log=$work/$purpose.log
  case "$purpose" in
    run)
      command='cd /root/silver-lagoon && ./run.sh --headless --keys "3 0 +5 q" --text-dump /dev/stdout'
      status=0
      in_chroot "$root" "$command" >"$work/run.stdout" 2>"$log" || status=$?
      # The same run's text screen written to a file, to hold standard output against.
      in_chroot "$root" 'cd /root/silver-lagoon/build/data &&
        ./silver-lagoon --headless --keys "3 0 +5 q" --text-dump /tmp/end.txt >/dev/null' \
        2>>"$log" || true
      if [ "$status" -ne 0 ]; then
        echo "FAIL run: ./run.sh ended with status $status; its log:" >&2
        cat "$log" >&2
        failed=1
      elif ! cmp -s "$work/run.stdout" "$root/tmp/end.txt" || [ "$(wc -l <"$work/run.stdout")" -ne 51 ]; then
        echo "FAIL run: standard output is not the final text screen alone:" >&2
        head -c 2000 "$work/run.stdout" >&2
        failed=1
      else
        echo "ok run: standard output is the final text screen alone (51 lines)" >&2
      fi
      ;;
    web|test)
      command="cd /root/silver-lagoon && scripts/install-deps.sh $purpose"
      done_what=installed
      if [ "$purpose" = web ] && [ -n "$build_page" ]; then
        command+=" && scripts/build-web.sh"
        done_what="installed, and the page built"
      fi
      if in_chroot "$root" "$command" >"$log" 2>&1; then
        echo "ok $purpose: $done_what" >&2
      else
        echo "FAIL $purpose: its log follows" >&2
        cat "$log" >&2
        failed=1
      fi
      if grep -rqs '^deb-src\|^Types:.*deb-src' "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d"; then
        echo "FAIL $purpose: a deb-src entry was left in the system's apt configuration" >&2
        failed=1
      fi
      ;;
  esac
  installed "$root" >"$work/$purpose.packages"
  added=$(comm -13 "$work/base.packages" "$work/$purpose.packages")
  count=$(grep -c . <<<"$added" || true)
  mib=$(awk '{s += $2} END {printf "%.0f", s / 1024}' <<<"$added")
  results+=("$(printf '%-5s %4d packages %6d MiB installed' "$purpose" "$count" "$mib")")
  awk '{print $1}' <<<"$added" >"$(dirname "$report")/$purpose.packages"
  if [ "$purpose" = run ]; then
    if stray=$(awk '{print $1}' <<<"$added" | grep -E "$not_for_run"); then
      echo "FAIL run: the run's set-up installed test or page tools: $stray" >&2
      failed=1
    else
      echo "ok run: no test or page tool installed" >&2
    fi
  fi
  rm -rf --one-file-system "$root"
done

{
  echo "On a fresh Debian $release (debootstrap minbase, $(wc -l <"$work/base.packages") packages), beyond it:"
  printf '%s\n' "${results[@]}"
} | tee "$report"
echo "Each purpose's packages: $(dirname "$report")/PURPOSE.packages" >&2
exit "$failed"

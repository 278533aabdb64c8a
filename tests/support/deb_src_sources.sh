#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: deb_src_sources.sh SCRIPT
# The page's deb-src entries, from a made-up apt folder of both formats: one for each enabled
# binary entry of this release's suites, at its mirror with its key; none for other
# repositories, disabled stanzas, comments or source entries already there.
set -u
script=$1
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
etc=$(mktemp -d) || exit 1
trap 'rm -rf "$etc"' EXIT
mkdir "$etc/sources.list.d"
cat >"$etc/sources.list" <<LIST
deb [arch=amd64 signed-by=/keys/mirror.gpg] http://mirror.example/debian $release main contrib
# deb http://commented.example/debian $release main
deb http://other.example/apt nodistro main
deb-src http://already.example/debian $release main
LIST
cat >"$etc/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: http://deb.example/debian
Suites: $release $release-updates
Components: main
Signed-By: /keys/debian.gpg

Types: deb
URIs: http://off.example/debian
Suites: $release
Components: main
Enabled: no

Types: deb
URIs: http://vendor.example/apt
Suites: vendor-$release
Components: main
SOURCES
cat >"$etc/expected" <<EXPECTED
Types: deb-src
URIs: http://mirror.example/debian
Suites: $release
Components: main contrib
Signed-By: /keys/mirror.gpg

Types: deb-src
URIs: http://deb.example/debian
Suites: $release $release-updates
Components: main
Signed-By: /keys/debian.gpg

EXPECTED
"$script" "$etc" >"$etc/got" || exit 1
diff -u "$etc/expected" "$etc/got"

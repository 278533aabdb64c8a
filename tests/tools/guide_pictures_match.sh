#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The guide's pictures, made again from the program as it is now, are byte for byte the ones
# committed under docs/pictures/: a change to what the demo shows shows up here.
#   guide_pictures_match.sh REPO BUILD_DIR
set -u
repo=$1
build=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$repo/tools/guide/make-pictures.sh" "$work/pictures" "$build" || exit 1
if ! diff -r --brief "$repo/docs/pictures" "$work/pictures"; then
  echo "The guide's pictures have changed: look at them, then make them again with" >&2
  echo "  tools/guide/make-pictures.sh docs/pictures" >&2
  exit 1
fi

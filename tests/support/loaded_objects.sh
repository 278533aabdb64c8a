#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: loaded_objects.sh without|with PATTERN COMMAND [ARGUMENT]...
# Runs COMMAND (its output dropped, its status ignored: the run's own tests check those) with
# the dynamic loader telling what it maps, and passes when no shared object it mapped matches
# the extended regular expression PATTERN (without), or one does (with). A file the command
# would write goes in a temporary folder: "@" in an argument stands for it.
set -u
want=$1 pattern=$2
shift 2
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
program=$1
shift
set -- "$program" "$@"
i=0
for argument in "$@"; do
  [ "$i" -eq 0 ] && set --
  i=$((i + 1))
  case $argument in
    @*) set -- "$@" "$folder/${argument#@}" ;;
    *) set -- "$@" "$argument" ;;
  esac
done
LD_DEBUG=files LD_DEBUG_OUTPUT="$folder/loader" "$@" >/dev/null 2>&1
mapped=$(cat "$folder"/loader.* 2>/dev/null | sed -n 's/.*calling init: //p' | sort -u)
[ -n "$mapped" ] || { echo "the loader told nothing" >&2; exit 1; }
matched=$(printf "%s\n" "$mapped" | grep -E -- "$pattern")
if [ "$want" = without ] && [ -n "$matched" ]; then
  printf "mapped, and should not have:\n%s\n" "$matched" >&2
  exit 1
fi
if [ "$want" = with ] && [ -z "$matched" ]; then
  printf "nothing matching %s was mapped; it mapped:\n%s\n" "$pattern" "$mapped" >&2
  exit 1
fi
exit 0

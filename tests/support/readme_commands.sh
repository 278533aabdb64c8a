#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: readme_commands.sh README PROGRAM WITH_XVFB
# Tries every command of README's ```sh blocks, as a reader would type them, in a folder of
# its own laid out like a checkout: PROGRAM and its data in build/data/, and a run.sh that
# starts it from the reader's folder as the real one does once it has built. Each block is one
# shell, so a `cd` holds for the lines after it. A command passes when it ends with status 0
# (3 when it says --stop-after). Its trailing comment may say what it needs:
#   "needs a display"   under an X server of its own (WITH_XVFB; none: skipped, saying so)
#   "needs a terminal"  on a pseudo-terminal, with no display
#   either: one still running after a few seconds has started as it should, and is ended
#   "needs a browser" or "not tried here: WHY"  skipped, saying why
# Any failing command fails the whole, after all are tried.
set -u
readme=$1 program=$2 with_xvfb=${3:+$(realpath "$3")}
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/build/data"
cp "$program" "$(dirname "$program")"/*.MSE "$(dirname "$program")/ORCHSTM.GDM" "$folder/build/data/"
# The program's modules, at the place beside it where it looks for them.
cp -r "$(dirname "$program")/../lib" "$folder/build/"
cat >"$folder/run.sh" <<'EOF'
#!/bin/sh
case "${1-}" in --web) echo "run.sh: the page is not built in this folder" >&2; exit 1 ;; esac
exec "$(dirname "$0")/build/data/silver-lagoon" "$@"
EOF
chmod +x "$folder/run.sh"
# What the commands write stays small: a minute of video is a few MB.
ulimit -f $((256 * 1024))
export HOME=$folder TERM=xterm-256color
# No sound server or device is reached from a test.
export SDL_AUDIODRIVER=dummy

seconds_to_start=5
failures=0 tried=0 skipped=0
# started NAME COMMAND...: COMMAND passes by ending well or by still running after
# $seconds_to_start seconds.
started() {
  local status=0
  timeout -s TERM "$seconds_to_start" "$@" >"$folder/out" 2>"$folder/err" </dev/null || status=$?
  [ "$status" -eq 124 ] && return 0
  return "$status"
}

try() {
  local line=$1 command=${1%% #*} status=0 expected=0
  local comment=${line#"$command"}
  [[ "$command" == *--stop-after* ]] && expected=3
  case "$comment" in
    *"needs a browser"* | *"not tried here"*)
      echo "skipped: $line"
      skipped=$((skipped + 1))
      return ;;
  esac
  tried=$((tried + 1))
  case "$comment" in
    *"needs a display"*)
      if [ -z "$with_xvfb" ]; then
        echo "skipped (no Xvfb here): $line"
        skipped=$((skipped + 1)) tried=$((tried - 1))
        return
      fi
      started "$with_xvfb" bash -c "$command" || status=$? ;;
    *"needs a terminal"*)
      started env -u DISPLAY -u WAYLAND_DISPLAY script -qefc "$command" /dev/null || status=$? ;;
    *)
      (eval "$command") >"$folder/out" 2>"$folder/err" </dev/null || status=$? ;;
  esac
  if [ "$status" -eq "$expected" ]; then
    echo "ok: $line"
  else
    echo "FAILED (status $status, not $expected): $line"
    sed 's/^/  stderr: /' "$folder/err" | head -n 20
    failures=$((failures + 1))
  fi
}

# The lines of each ```sh block, continued lines joined; a block is run in the folder's root.
in_block=0
while IFS= read -r line; do
  if [ "$in_block" -eq 0 ]; then
    [ "$line" = '```sh' ] && { in_block=1; cd "$folder" || exit 1; }
    continue
  fi
  [ "$line" = '```' ] && { in_block=0; continue; }
  [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
  if [[ "$line" =~ ^cd\ ([^ #]+) ]]; then
    cd "${BASH_REMATCH[1]}" || { echo "FAILED: $line"; failures=$((failures + 1)); }
    echo "ok: $line"
    continue
  fi
  try "$line"
done <"$readme"
echo "$tried tried, $skipped skipped, $failures failed"
[ "$tried" -gt 0 ] && [ "$failures" -eq 0 ]

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes docs/terminal.png: the demo's scene in the terminal host (half blocks in 24-bit colour)
# on a 100x38 pseudo-terminal, as libvterm shows it, in the VGA's 8x16 font.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target terminal_picture >/dev/null
"$build/tests/terminal_picture" docs/terminal.png 100 38 30
echo "wrote docs/terminal.png"

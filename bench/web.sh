#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Figures of the page in headless chromium (bench/web_bench.mjs): the browser's CPU while the
# scene runs 20 s against an empty page, the first load's bytes, and the speed of a --headless
# page run against the native program's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
cmake --build build --target silver-lagoon >/dev/null
tests/web/install.sh
SL_WEB_SITE=$PWD/build-web/site SL_NATIVE_PROGRAM=$PWD/build/data/silver-lagoon node bench/web_bench.mjs

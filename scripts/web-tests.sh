#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page (build-web/site/), tests its server and drives Debian's chromium against it:
# tests/web/.
# The browser's libraries are built once and kept; the test driver comes from npm at the
# versions and hashes of tests/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
cmake --build build --target silver-lagoon  # the native program the page is compared with

tests/web/install.sh

SL_WEB_SITE=$PWD/build-web/site SL_NATIVE_PROGRAM=$PWD/build/data/silver-lagoon \
  node --test tests/web/serve_tests.mjs tests/web/web_tests.mjs

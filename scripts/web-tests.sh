#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page (build-web/site/), tests its server and its audio worklet, and drives
# Debian's chromium and firefox-esr against it: tests/web/.
# The browser's libraries are built once and kept; the test driver comes from npm at the
# versions and hashes of tests/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
cmake --build build --target silver-lagoon  # the native program the page is compared with

tests/web/install.sh

export SL_WEB_SITE=$PWD/build-web/site SL_NATIVE_PROGRAM=$PWD/build/data/silver-lagoon
status=0
node --test tests/web/serve_tests.mjs tests/web/worklet_tests.mjs || status=1
# The page in each browser in turn (its typed runs take real time), both run whatever fails.
for browser in chromium firefox; do
  echo "The page in $browser:"
  SL_WEB_BROWSER=$browser node --test tests/web/web_tests.mjs || status=1
done
exit "$status"

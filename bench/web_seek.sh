#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a seek costs on the page, in headless chromium (bench/web_seek.mjs). ROUNDS sets the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
tests/web/install.sh
SL_WEB_SITE=$PWD/build-web/site node bench/web_seek.mjs

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DSL_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/sanitized-tests.sh
# The whole build with clang in Release; the Debian package, lintian, and its program unpacked.
scripts/clang-build.sh
scripts/package-tests.sh
# The page in a real browser.
scripts/web-tests.sh

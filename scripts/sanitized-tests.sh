#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the whole program and its tests under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs every test there; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SL_ASAN_BUILD_DIR:-build-asan}

cmake -S . -B "$build_dir" -G Ninja -DSL_WERROR=ON -DSL_SANITIZE=address,undefined >/dev/null
cmake --build "$build_dir"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Third-party libraries the window and the terminal's sound load leak at exit: those leaks,
# and only those, are suppressed, silently, so that every test runs here.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

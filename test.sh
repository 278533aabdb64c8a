#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and runs every test: the suite, then at once the suite
# under the sanitizers, the clang build, the Debian package and the page in a browser, each in
# a build folder of its own. A failing step's log is shown; any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DSL_WERROR=ON -DSL_BUILD_TESTS=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

logs=build/test-logs
mkdir -p "$logs"
steps=(sanitized-tests clang-build package-tests web-tests)
declare -A pids
for step in "${steps[@]}"; do
  (start=$(date +%s); status=0; scripts/$step.sh >"$logs/$step.log" 2>&1 || status=$?
   echo "status $status after $(($(date +%s) - start)) s" >>"$logs/$step.log"; exit "$status") &
  pids[$step]=$!
done
failed=0
for step in "${steps[@]}"; do
  if wait "${pids[$step]}"; then
    echo "test.sh: $step passed ($(tail -n 1 "$logs/$step.log"))"
  else
    echo "test.sh: $step FAILED; its log ($logs/$step.log) follows" >&2
    cat "$logs/$step.log" >&2
    failed=1
  fi
done
exit "$failed"

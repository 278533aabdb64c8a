#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzzers with clang, ASan and UBSan in build-fuzz/, seeds them from the project's
# own files and runs both at once for SECONDS each; prints how many inputs each one ran.
# Findings land in build-fuzz/findings/TARGET/; the inputs each fuzzer grew stay in
# build-fuzz/corpus/TARGET/ for the next run.
# Usage: bench/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: bench/fuzz.sh SECONDS}
build_dir=build-fuzz

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSL_FUZZ=ON -DSL_BUILD_TESTS=OFF -DSL_SANITIZE=address,undefined >/dev/null
cmake --build "$build_dir" --target card_driver_fuzzer module_fuzzer write_seed_modules music
fuzz/make-corpus.sh "$build_dir" "$build_dir/seeds"

# Modules are cut to 64 KiB: the tune's header and first patterns, not its samples, are where
# the loader decides.
declare -A extra=([card_driver_fuzzer]="" [module_fuzzer]="-max_len=65536 -dict=fuzz/module.dict")
declare -A seeds=([card_driver_fuzzer]=card_driver [module_fuzzer]=module)
pids=()
for target in card_driver_fuzzer module_fuzzer; do
  mkdir -p "$build_dir/corpus/$target" "$build_dir/findings/$target"
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build_dir/findings/$target/" ${extra[$target]} \
    "$build_dir/corpus/$target" "$build_dir/seeds/${seeds[$target]}" \
    >"$build_dir/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in 0 1; do
  wait "${pids[$i]}" || failed=1
done
for target in card_driver_fuzzer module_fuzzer; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/$target.log" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "$build_dir/findings/$target" -type f | wc -l)
  echo "$target: $runs executions in ${seconds}s, $findings finding(s) (log: $build_dir/$target.log)"
done
exit "$failed"

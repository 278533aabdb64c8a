#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds libxmp with the sanitizers and coverage (fuzz/build-libxmp.sh, once), then the fuzzers
# with clang, ASan and UBSan in build-fuzz/, seeds them from the project's own files and runs
# them at once for SECONDS, the module fuzzers as parallel libFuzzer jobs over the machine's
# cores; prints how many inputs each target ran and what it found.
# Findings land in build-fuzz/findings/TARGET/; the inputs each fuzzer grew stay in
# build-fuzz/corpus/TARGET/ for the next run; each job's log is build-fuzz/logs/TARGET/.
# Usage: [MODULE_JOBS=N] bench/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: bench/fuzz.sh SECONDS}
root=$(pwd)
build_dir=$root/build-fuzz

fuzz/build-libxmp.sh "$build_dir/libxmp"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSL_FUZZ=ON -DSL_BUILD_TESTS=OFF -DSL_SANITIZE=address,undefined \
  -DSL_FUZZ_LIBXMP_PREFIX="$build_dir/libxmp" >/dev/null
cmake --build "$build_dir" --target card_driver_fuzzer gdm_fuzzer s3m_fuzzer write_seed_modules music
fuzz/make-corpus.sh "$build_dir" "$build_dir/seeds"

# The card driver fuzzer has one core, the module fuzzers share the rest.
# MODULE_JOBS sets how many each module fuzzer runs, to leave cores to other work.
cores=$(nproc)
module_jobs=${MODULE_JOBS:-$(((cores > 3 ? cores - 1 : 2) / 2))}
declare -A jobs=([card_driver_fuzzer]=1 [gdm_fuzzer]=$module_jobs [s3m_fuzzer]=$module_jobs)
declare -A seeds=([card_driver_fuzzer]=card_driver [gdm_fuzzer]=gdm [s3m_fuzzer]=s3m)
# Modules are cut to 64 KiB: their headers, patterns and a few samples, where the loaders and
# the player decide.
declare -A extra=([card_driver_fuzzer]="" [gdm_fuzzer]="-max_len=65536 -dict=$root/fuzz/module.dict"
                  [s3m_fuzzer]="-max_len=65536 -dict=$root/fuzz/module.dict")
targets=(card_driver_fuzzer gdm_fuzzer s3m_fuzzer)
pids=()
for target in "${targets[@]}"; do
  logs=$build_dir/logs/$target
  rm -rf "$logs"
  mkdir -p "$build_dir/corpus/$target" "$build_dir/findings/$target" "$logs"
  # Each job writes fuzz-N.log in the folder it runs in.
  # shellcheck disable=SC2086
  (cd "$logs" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions="$root/fuzz/ubsan.supp" \
    "$build_dir/fuzz/$target" -jobs="${jobs[$target]}" -workers="${jobs[$target]}" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build_dir/findings/$target/" ${extra[$target]} \
    "$build_dir/corpus/$target" "$build_dir/seeds/${seeds[$target]}" >"$logs/main.log" 2>&1) &
  pids+=($!)
done

failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
for target in "${targets[@]}"; do
  runs=$(cat "$build_dir/logs/$target"/fuzz-*.log 2>/dev/null |
         grep -o 'stat::number_of_executed_units: *[0-9]*' | grep -o '[0-9]*$' | paste -sd+ | bc || true)
  findings=$(find "$build_dir/findings/$target" -type f | wc -l)
  echo "$target: ${runs:-?} executions in ${seconds}s over ${jobs[$target]} job(s)," \
    "$findings finding(s) (logs: $build_dir/logs/$target/)"
  ((findings == 0)) || failed=1
done
exit "$failed"

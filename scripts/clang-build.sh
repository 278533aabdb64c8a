#!/usr/bin/env bash
# Builds everything, tests included, with clang in Release and warnings as errors, so that
# neither compiler breaks unseen; nothing is run. build-clang/ is kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SL_CLANG_BUILD_DIR:-build-clang}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Release -DSL_WERROR=ON >/dev/null
cmake --build "$build_dir"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds everything, tests included, with clang in Release and warnings as errors, so that
# neither compiler breaks unseen; nothing is run but a check that the build restores the
# tune. build-clang/ is kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SL_CLANG_BUILD_DIR:-build-clang}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Release -DSL_WERROR=ON >/dev/null
cmake --build "$build_dir"

# A run may have left an empty or damaged tune in data/: the next build puts the tune back.
: >"$build_dir/data/ORCHSTM.GDM"
cmake --build "$build_dir" >/dev/null
if ! cmp -s "$build_dir/data/ORCHSTM.GDM" "$build_dir/assets/music/ORCHSTM.GDM"; then
  echo "clang-build: the build left the emptied $build_dir/data/ORCHSTM.GDM as it was" >&2
  exit 1
fi

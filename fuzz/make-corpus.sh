#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Seeds for the fuzzers, from the project's own files: the six card driver files, the built
# GDM and S3M modules and, when it has been composed, our tune.
# Usage: fuzz/make-corpus.sh BUILD_DIR CORPUS_DIR   (BUILD_DIR holds write_seed_modules)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
corpus=$2

mkdir -p "$corpus/card_driver" "$corpus/gdm" "$corpus/s3m"
cp "$root"/assets/drivers/*.MSE "$corpus/card_driver/"
"$build_dir/fuzz/write_seed_modules" "$corpus"
for tune in "$root/build/data/ORCHSTM.GDM" "$build_dir/data/ORCHSTM.GDM"; do
  if [ -f "$tune" ]; then
    cp "$tune" "$corpus/gdm/ORCHSTM.GDM"
    break
  fi
done
echo "corpus: $(ls "$corpus/card_driver" | wc -l) driver files, $(ls "$corpus/gdm" | wc -l) GDM and" \
  "$(ls "$corpus/s3m" | wc -l) S3M modules in $corpus"

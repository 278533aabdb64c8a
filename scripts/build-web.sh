#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page: libxmp, libpng, zlib and SoundTouch from Debian's source packages with emscripten (once,
# kept in build-web/deps/), then the program for the browser into build-web/site/, a static
# folder any web server can serve. The same sources as the native build's libraries, so the
# files the page writes are the native program's byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
prefix=$deps/install
# Debian's emscripten looks for node-acorn where Debian's nodejs keeps its modules.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# This emscripten's node loader reads the wasm with fetch when node has one, which fails on paths;
# configure runs its test programs under node.
if node --no-experimental-fetch -e '' 2>/dev/null; then
  export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch"
fi

# The machine is shared: at most six compilers at once.
jobs_for_make() {
  local cores
  cores=$(nproc)
  echo $((cores < 6 ? cores : 6))
}

# Debian's source packages come through apt lists of the build's own: deb-src entries made from
# the system's Debian ones, read only by these apt-get calls, so the system's apt configuration
# stays as it is. Fetched once a build needs them.
apt_dir=$deps/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/deb-src.sources" -o Dir::Etc::SourceParts=-
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o Debug::NoLocking=1)
source_lists_fetched=""
fetch_source_lists() {
  [ -z "$source_lists_fetched" ] || return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  scripts/deb-src-sources.sh >"$apt_dir/deb-src.sources"
  apt-get "${apt_options[@]}" update -qq >"$apt_dir/update.log" 2>&1 || {
    echo "build-web: fetching Debian's source lists failed; see $apt_dir/update.log" >&2
    exit 1
  }
  source_lists_fetched=1
}

# build_dep PACKAGE BINARY PREPARE CONFIGURE_ARGUMENTS...: the Debian source of PACKAGE at the
# version of the installed BINARY package the native build uses, changed by the shell function
# PREPARE (or : for none) in its folder, built once into $prefix; the stamp names the version,
# the arguments and PREPARE's text.
build_dep() {
  local package=$1 binary=$2 prepare=$3
  shift 3
  local version
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  local stamp=$deps/$package.stamp
  local built_as="$version $*"
  [ "$prepare" = : ] || built_as+=" $(declare -f "$prepare" | sha256sum | cut -c1-16)"
  [ "$(cat "$stamp" 2>/dev/null)" = "$built_as" ] && return 0
  echo "Building $package $version for the browser"
  local work=$deps/source/$package
  rm -rf "$work"
  mkdir -p "$work"
  fetch_source_lists
  # The installed version's source first; a mirror may lack it (a security update's): then
  # the others it offers.
  local fetched=""
  for v in "$version" $(apt-cache "${apt_options[@]}" madison "$package" | awk '$NF == "Sources" {print $3}'); do
    if (cd "$work" && apt-get "${apt_options[@]}" source -qq "$package=$v" >>source.log 2>&1); then
      fetched=$v
      break
    fi
  done
  [ -n "$fetched" ] || {
    echo "build-web: apt-get source $package failed; see $work/source.log" >&2
    exit 1
  }
  local src
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  (cd "$src" && "$prepare") || {
    echo "build-web: preparing $package failed" >&2
    exit 1
  }
  (cd "$src" &&
     CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
       emconfigure ./configure --prefix="$prefix" "$@" >build.log 2>&1 &&
     emmake make -j"$(jobs_for_make)" >>build.log 2>&1 &&
     emmake make install >>build.log 2>&1) || {
    echo "build-web: building $package failed; see $src/build.log" >&2
    exit 1
  }
  echo "$built_as" >"$stamp"
  [ "$fetched" = "$version" ] || echo "build-web: $package built from $fetched (no source for $version)"
}

# The kit hands libxmp GDM and S3M modules only, from memory, and refuses every other format
# before libxmp sees it; the page loads nothing but its own tune. So its libxmp keeps those two
# loaders, in their order, and the linker leaves the other fifty out; the depackers and
# ProWizard's converters are not built at all.
only_gdm_and_s3m_loaders() {
  perl -0777 -pi -e 's/(format_loaders\[NUM_FORMATS \+ 2\] = \{\n).*?(\tNULL\n\};)/$1\t&libxmp_loader_s3m,\n\t&libxmp_loader_gdm,\n$2/s' src/format.c
  [ "$(grep -cP '^\t&libxmp_loader_' src/format.c)" = 2 ]
}

# SoundTouch's library alone: its command-line tool is not needed and its C wrapper is a
# shared library, which libtool will not build for the browser; and -Ofast spelt out as what
# it means, which this emscripten cannot parse.
soundtouch_library_only() {
  sed -i 's/^SUBDIRS=SoundTouch SoundStretch SoundTouchDLL/SUBDIRS=SoundTouch/' source/Makefile.am
  sed -i 's/CXXFLAGS+=" -Ofast"/CXXFLAGS+=" -O3 -ffast-math"/' configure.ac
  grep -q '^SUBDIRS=SoundTouch\s*$' source/Makefile.am && ! grep -q Ofast configure.ac
  autoreconf -fi >autoreconf.log 2>&1
}

mkdir -p "$deps"
build_dep zlib zlib1g-dev : --static
build_dep libpng1.6 libpng-dev : --disable-shared --enable-static
build_dep libxmp libxmp-dev only_gdm_and_s3m_loaders --disable-shared --enable-static \
  --disable-depackers --disable-prowizard
build_dep soundtouch libsoundtouch-dev soundtouch_library_only --disable-shared --enable-static \
  --disable-x86-optimizations

# The native build gives the build-time tools (the font embedder, the icon cutter), the data
# (the card driver files and the tune, composed from its score) and the scene's screenshot
# the icons are cut from.
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target embed_font music icons

# The program for the browser.
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S . -B "$out/cmake" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DSL_WERROR="${SL_WERROR:-ON}" -DSL_NATIVE_BUILD_DIR="$root/build" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$out/cmake" --target silver-lagoon

# The static folder: the page, its scripts, the program and its data.
site=$out/site
rm -rf "$site.new"
mkdir -p "$site.new/data"
cp web/index.html web/silver-lagoon-keys.js web/silver-lagoon-timeline.js web/silver-lagoon-page.js web/silver-lagoon-worker.js \
  web/mix-worklet.js web/service-worker.js web/silver-lagoon.webmanifest "$site.new/"
# The installed page's icons: the wave the desktop icons show, at the sizes phones ask for.
for size in 192 512; do
  build/tools/make_icon build/packaging/scene.png "$site.new/icon-$size.png" "$size" 56 36 128
done
cp "$out/cmake/data/silver-lagoon.js" "$out/cmake/data/silver-lagoon.wasm" "$site.new/"
cp build/data/*.MSE build/data/ORCHSTM.GDM "$site.new/data/"
(cd "$site.new/data" && ls | sed 's/.*/"&"/' | paste -sd, | sed 's/.*/[&]/') >"$site.new/data/files.json"
# The guide, a page of the site too: its Markdown made HTML by cmark, beside its pictures.
mkdir -p "$site.new/guide/pictures"
{ cat web/guide-head.html; cmark docs/how-it-works.md; echo '</body>'; echo '</html>'; } >"$site.new/guide/index.html"
cp docs/pictures/*.png docs/pictures/*.svg docs/pictures/figures.txt "$site.new/guide/pictures/"
# Each file also brotli- and gzip-compressed beside it, for servers that send those as they are.
node scripts/precompress.mjs "$site.new"
rm -rf "$site"
mv "$site.new" "$site"
echo "The page is in $site"

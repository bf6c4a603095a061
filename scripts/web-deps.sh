#!/usr/bin/env bash
# Builds the web build's libraries with Emscripten from Debian's own source packages, of the
# versions the desktop build links, into one static prefix kept in a cache outside the checkout.
# The last line of standard output is PREFIX=<path>; <path>/env.sh sets what emcmake needs.
# Everything else goes to standard error and to logs in the cache.
set -euo pipefail

log() { echo "web-deps: $*" >&2; }
die() { log "error: $*"; exit 1; }

SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
JOBS=$(nproc)

# -- Debian packages ------------------------------------------------------------------------
# The -dev packages are here for their versions: the web build uses the same sources.
PACKAGES=(
  emscripten binaryen nodejs node-acorn clang-14 lld-14 llvm-14
  cmake make python3 dpkg-dev xz-utils bzip2 debian-archive-keyring
  nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfreetype-dev libbox2d-dev zlib1g-dev libzstd-dev
)
"$(dirname "$SCRIPT")/deps.sh" "${PACKAGES[@]}"

# -- What the result depends on -------------------------------------------------------------
# Source package of each library, from the installed -dev package (binNMUs share the source).
DEV_PACKAGES=(zlib1g-dev libzstd-dev libsdl2-dev libsdl2-image-dev libfreetype-dev
  libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev)
declare -A SRC_VERSION=()
for p in "${DEV_PACKAGES[@]}"; do
  read -r name version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$p")
  SRC_VERSION[$name]=$version
done
for name in zlib libzstd libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer box2d; do
  [ -n "${SRC_VERSION[$name]:-}" ] || die "no installed -dev package is built from the source $name"
done

pkg_version() { dpkg-query -W -f='${Version}' "$1"; }
TOOLS_MANIFEST=$(for p in emscripten binaryen clang-14 lld-14 llvm-14; do
  echo "$p $(pkg_version "$p")"; done)
MANIFEST=$(
  echo "script $(sha256sum "$SCRIPT" | cut -d' ' -f1)"
  echo "$TOOLS_MANIFEST"
  echo "nlohmann-json3-dev $(pkg_version nlohmann-json3-dev)"
  for name in $(printf '%s\n' "${!SRC_VERSION[@]}" | sort); do echo "source $name ${SRC_VERSION[$name]}"; done
)
KEY=$(printf '%s\n' "$MANIFEST" | sha256sum | cut -c1-16)
EM_KEY=$(printf '%s\n' "$TOOLS_MANIFEST" | sha256sum | cut -c1-16)

CACHE_ROOT=${THISTLEDOWN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/thistledown-web}
PREFIX=$CACHE_ROOT/deps-$KEY
EM_CACHE_DIR=$CACHE_ROOT/emscripten-$EM_KEY
mkdir -p "$CACHE_ROOT"

# Another run building the same key finishes first; this one then finds its prefix.
exec 9>"$CACHE_ROOT/.lock"
flock 9

if [ -f "$PREFIX/env.sh" ]; then
  echo "PREFIX=$PREFIX"
  exit 0
fi

log "building the web libraries into $PREFIX (logs in $CACHE_ROOT/logs-$KEY)"
START=$(date +%s)
LOGS=$CACHE_ROOT/logs-$KEY
# What an interrupted run of this key left (the lock says none is running now).
rm -rf "$LOGS" "$CACHE_ROOT/.work-$KEY".* "$CACHE_ROOT/.deps-$KEY.partial"
mkdir -p "$LOGS" "$EM_CACHE_DIR"
WORK=$(mktemp -d "$CACHE_ROOT/.work-$KEY.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The prefix is built under its temporary name and renamed when complete; the few text files
# that name it (CMake and pkg-config files) are rewritten to the final name before the rename.
STAGE=$CACHE_ROOT/.deps-$KEY.partial
mkdir -p "$STAGE"
trap 'rm -rf "$WORK" "$STAGE"' EXIT
# Stopped, the builds running beside this shell stop too, and the EXIT trap cleans up.
trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT
trap 'kill $(jobs -p) 2>/dev/null; exit 143' TERM

# -- Emscripten's configuration -------------------------------------------------------------
# Debian's own config freezes the cache under /usr/share; this one builds it in ours. Debian's
# LLVM tools carry a version suffix (clang-14, wasm-ld-14), which the unversioned /usr/bin names
# need not have on a machine without the clang or lld packages.
LLVM_VERSION=$(sed -n "s/^LLVM_ADD_VERSION *= *'\([0-9]*\)'.*/\1/p" /usr/share/emscripten/.emscripten)
LLVM_VERSION=${LLVM_VERSION:-14}
cat >"$STAGE/emscripten.config" <<EOF
LLVM_ROOT = '/usr/bin'
LLVM_ADD_VERSION = '$LLVM_VERSION'
CLANG_ADD_VERSION = '$LLVM_VERSION'
BINARYEN_ROOT = '/usr'
NODE_JS = '/usr/bin/node'
FROZEN_CACHE = False
CACHE = '$EM_CACHE_DIR'
EOF
export EM_CONFIG=$STAGE/emscripten.config
export EM_CACHE=$EM_CACHE_DIR
export NODE_PATH=/usr/share/nodejs
emcc --version >"$LOGS/emcc.log" 2>&1 || { cat "$LOGS/emcc.log" >&2; die "emcc does not run with $EM_CONFIG"; }

# -- Debian's sources -----------------------------------------------------------------------
# A deb-src list of our own, so the system's lists stay as they are. apt checks each file
# against the Sources index it fetched, which the signed Release files vouch for.
APT=$WORK/apt
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$WORK/src" "$WORK/build"
cat >"$APT/web-deps.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/web-deps.sources" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache")
log "fetching Debian's source packages"
apt-get "${APT_OPTS[@]}" update >"$LOGS/apt.log" 2>&1 || { tail -20 "$LOGS/apt.log" >&2; die "apt-get update failed"; }
wanted=()
for name in "${!SRC_VERSION[@]}"; do wanted+=("$name=${SRC_VERSION[$name]}"); done
(cd "$WORK/src" && apt-get "${APT_OPTS[@]}" source --download-only "${wanted[@]}") >>"$LOGS/apt.log" 2>&1 ||
  { tail -20 "$LOGS/apt.log" >&2; die "apt-get source failed"; }

declare -A SRC_DIR=()
for name in "${!SRC_VERSION[@]}"; do
  version=${SRC_VERSION[$name]}
  dsc=$WORK/src/${name}_${version#*:}.dsc
  [ -f "$dsc" ] || die "apt-get source left no $dsc"
  # dpkg-source checks each file against the checksums of the .dsc and applies Debian's patches.
  dir=$WORK/src/$name
  dpkg-source -x "$dsc" "$dir" >>"$LOGS/unpack.log" 2>&1 ||
    { tail -20 "$LOGS/unpack.log" >&2; die "could not unpack $dsc"; }
  SRC_DIR[$name]=$dir
done
# The +dfsg tarballs drop some bundled code; what the web build uses must still be there.
for f in libsdl2-image/stb_image.h libsdl2-mixer/src/codecs/stb_vorbis/stb_vorbis.h \
  libsdl2/src/video/emscripten/SDL_emscriptenvideo.c libzstd/build/cmake/CMakeLists.txt; do
  [ -f "$WORK/src/$f" ] || die "Debian's source lacks $f"
done

# -- Building -------------------------------------------------------------------------------
COMMON=(
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_INSTALL_PREFIX=$STAGE" "-DCMAKE_PREFIX_PATH=$STAGE" "-DCMAKE_FIND_ROOT_PATH=$STAGE"
  -DCMAKE_INSTALL_LIBDIR=lib
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

build() { # NAME [SUBDIR] -- CMAKE OPTIONS...
  local name=$1 sub="" t0
  shift
  if [ "$1" != "--" ]; then sub=/$1; shift; fi
  shift
  t0=$(date +%s)
  if ! {
    emcmake cmake -S "${SRC_DIR[$name]}$sub" -B "$WORK/build/$name" "${COMMON[@]}" "$@" &&
      cmake --build "$WORK/build/$name" -j"$JOBS" &&
      cmake --install "$WORK/build/$name"
  } >"$LOGS/$name.log" 2>&1; then
    tail -30 "$LOGS/$name.log" >&2
    log "error: $name failed to build; its log is $LOGS/$name.log"
    return 1
  fi
  log "$name ${SRC_VERSION[$name]} built in $(($(date +%s) - t0)) s"
}

# zlib's CMake file always adds a shared library (and, in Debian's +dfsg tarball, a Windows
# resource file that is not there), so it is built with its own configure script.
build_zlib() {
  local t0 dir=$WORK/build/zlib
  t0=$(date +%s)
  cp -r "${SRC_DIR[zlib]}" "$dir"
  if ! (cd "$dir" && CFLAGS="-O2" emconfigure ./configure --static --prefix="$STAGE" &&
    emmake make -j"$JOBS" libz.a && emmake make install) >"$LOGS/zlib.log" 2>&1; then
    tail -30 "$LOGS/zlib.log" >&2
    log "error: zlib failed to build; its log is $LOGS/zlib.log"
    return 1
  fi
  log "zlib ${SRC_VERSION[zlib]} built in $(($(date +%s) - t0)) s"
}

# FreeType's gzip reader takes the zlib built here: without one it compiles its own copy,
# whose zcalloc, zcfree and inflate_copyright clash with zlib's in any program linking both.
# SDL's configure step is long and mostly serial (each feature check links through
# Emscripten), so the libraries that need nothing of SDL build beside it.
build_sdl() {
  # No threads: the page must not need SharedArrayBuffer or cross-origin isolation.
  build libsdl2 -- -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF || return 1
  # SDL's audio and event code calls Emscripten's JavaScript helpers autoResumeAudioContext and
  # dynCall, which a link leaves out unless asked for (the page fails on the first sound). The
  # target asks for them itself, from a list file: a '$' does not survive CMake's quoting.
  local dir=$STAGE/lib/cmake/SDL2
  printf '%s\n' '$autoResumeAudioContext' '$dynCall' >"$dir/sdl2-js-library-funcs.txt"
  cat >>"$dir/SDL2Config.cmake" <<'EOF'

# Emscripten library functions SDL's JavaScript calls (added by Thistledown's web-deps.sh).
if(TARGET SDL2::SDL2-static)
  set_property(TARGET SDL2::SDL2-static APPEND PROPERTY INTERFACE_LINK_OPTIONS
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl2-js-library-funcs.txt")
endif()
EOF
}
build_others() {
  build_zlib &&
    build libzstd build/cmake -- -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF \
      -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF \
      -DZSTD_LEGACY_SUPPORT=OFF &&
    build box2d -- -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF &&
    build freetype -- -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sdl &
sdl_pid=$!
build_others &
others_pid=$!
ok=1
wait "$sdl_pid" || ok=0
wait "$others_pid" || ok=0
[ "$ok" = 1 ] || die "the build failed"

# SDL2_image reads PNG and JPEG through its own stb_image. Its installed CMake file would still
# look for libpng and libjpeg unless it was built "vendored", which with stb and the other formats
# off uses nothing vendored at all.
build libsdl2-image -- -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF &
image_pid=$!
build libsdl2-ttf -- -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF &
ttf_pid=$!
build libsdl2-mixer -- -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF &
mixer_pid=$!
wait "$image_pid" || ok=0
wait "$ttf_pid" || ok=0
wait "$mixer_pid" || ok=0
[ "$ok" = 1 ] || die "the build failed"

# SDL2 names its static-only library SDL2::SDL2 too; the other three get the same plain names,
# so a project links the same targets on the desktop and the web.
for lib in SDL2_image SDL2_mixer SDL2_ttf; do
  cat >>"$STAGE/lib/cmake/$lib/${lib}Config.cmake" <<EOF

# The plain name for a static-only install (added by Thistledown's web-deps.sh).
if(TARGET $lib::$lib-static AND NOT TARGET $lib::$lib)
  add_library($lib::$lib ALIAS $lib::$lib-static)
endif()
EOF
done

# nlohmann-json is headers only: Debian's headers and CMake package, beside the rest so the
# root path that confines find_package to the prefix finds it too.
mkdir -p "$STAGE/include" "$STAGE/share/cmake"
cp -r /usr/include/nlohmann "$STAGE/include/"
cp -r /usr/share/cmake/nlohmann_json "$STAGE/share/cmake/"

# -- Into place -----------------------------------------------------------------------------
to=${PREFIX//\\/\\\\}
to=${to//&/\\&}
to=${to//|/\\|}
grep -rlIF "$STAGE" "$STAGE" | while read -r f; do sed -i "s|$STAGE|$to|g" "$f"; done
if leftover=$(grep -rlF "$STAGE" "$STAGE"); then
  die "these files still name the build folder: $leftover"
fi
printf '%s\n' "$MANIFEST" >"$STAGE/versions.txt"
cat >"$STAGE/env.sh" <<EOF
# The environment a web build needs: source this before emcmake.
export EM_CONFIG='$PREFIX/emscripten.config'
export EM_CACHE='$EM_CACHE_DIR'
export NODE_PATH='/usr/share/nodejs'
export THISTLEDOWN_WEB_PREFIX='$PREFIX'
EOF
rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
log "done in $(($(date +%s) - START)) s"
echo "PREFIX=$PREFIX"

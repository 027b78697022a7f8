#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian 12 machine and
# cross-builds the libraries Debian does not ship for MinGW (libjpeg-turbo, libzip, libsodium).
# Idempotent: a second run only checks and takes a few seconds.
#
# Built libraries go to a cache outside the build tree, keyed by their upstream version and
# the variant of their build:
#   ${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}/<name>-<version><variant>/
# The file deps.cmake in the cache names the prefixes for CMake.
set -euo pipefail

CACHE="${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  cmake ninja-build make python3 pkg-config ca-certificates file locales
  g++ googletest
  g++-mingw-w64-i686 mingw-w64-i686-dev mingw-w64-tools libz-mingw-w64-dev
  g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix
  wine wine32:i386
  xvfb xauth twm imagemagick xdotool x11-utils fonts-wqy-microhei
  nsis p7zip-full unzip zip curl procps
  libdeflate-dev zlib1g-dev
  # Ed25519 and SHA-256: natively for the publisher's tool and the native tests; the source
  # build for Windows needs the autotools.
  libsodium-dev autoconf automake libtool
  # HTTPS: the tests' throwaway certificates, and Wine's TLS (WinINet fails every HTTPS request
  # with 12157 without it).
  openssl libgnutls30:i386
  # libjpeg-turbo's SIMD decoders are assembled by nasm.
  nasm
  # The crash server (Debian's own Python) and its tests; addr2line for the symbolisation.
  python3-flask python3-waitress python3-psycopg2 python3-pytest python3-selenium
  chromium chromium-driver postgresql-15 binutils-mingw-w64-i686
  # Fuzzing (clang and libFuzzer) and the native libraries the fuzzing targets read with.
  libjpeg-dev
  clang-14 libfuzzer-14-dev libzip-dev
)

missing_packages() {
  local p status
  for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in *"install ok installed"*) ;; *) echo "$p" ;; esac
  done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  NEED_UPDATE=1
fi
MISSING=$(missing_packages)
if [ -n "$MISSING" ] || [ -n "${NEED_UPDATE:-}" ]; then
  echo "setup-deps: installing packages:" $MISSING
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $MISSING
fi

# Wine takes code page 936 from LC_ALL=zh_CN.UTF-8; with the locale installed it also names
# files on Linux in UTF-8, so Chinese file and folder names work.
# The English locale runs the reporter's English dialog in a Wine session of its own.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$"; then
    echo "setup-deps: generating the $loc.UTF-8 locale"
    $SUDO sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
done

HOST=i686-w64-mingw32
mkdir -p "$CACHE"
rm -rf "$CACHE"/src-*   # left over by an interrupted run

# Source packages: enable deb-src once, fetch the upstream tarball of NAME into DIR.
enable_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    $SUDO apt-get update -q >&2
  elif [ ! -f "$f" ] && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' \
      | $SUDO tee /etc/apt/sources.list.d/vantogame-src.list >/dev/null
    $SUDO apt-get update -q >&2
  fi
}

# fetch_orig NAME -> prints the path of the unpacked upstream source folder
fetch_orig() {
  local name=$1 work
  work=$(mktemp -d "$CACHE/src-$name.XXXXXX")
  (cd "$work" && apt-get source --download-only "$name" >/dev/null 2>&1) || {
    enable_deb_src
    (cd "$work" && apt-get source --download-only "$name" >&2)
  }
  local orig
  orig=$(ls "$work"/"${name}"_*.orig.tar.* | head -n 1)
  tar -xf "$orig" -C "$work"
  echo "$work"
}

# build_dep NAME VERSION VARIANT CMAKE_ARGS...: builds once into $CACHE/NAME-VERSIONVARIANT
# (VARIANT names build options that change the library, so a cache built without them is
# not taken for one with them).
# build_dep NAME VERSION VARIANT --autotools CONFIGURE_ARGS...: the same for an autotools package
# whose upstream tarball has no configure script yet (autogen.sh makes it).
build_dep() {
  local name=$1 version=$2 variant=$3; shift 3
  local prefix="$CACHE/$name-$version$variant"
  if [ -f "$prefix/.built" ]; then
    echo "$prefix"
    return
  fi
  echo "setup-deps: building $name $version for $HOST" >&2
  local work src
  work=$(fetch_orig "$name")
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  local got
  got=$(basename "$(ls "$work"/"${name}"_*.orig.tar.* | head -n 1)" | sed -E "s/^${name}_([^.]+\.[^.]+\.[^.]+)\.orig.*/\1/")
  if [ "$got" != "$version" ]; then
    echo "setup-deps: note: Debian now serves $name $got (expected $version); building it" >&2
    version=$got
    prefix="$CACHE/$name-$version$variant"
  fi
  rm -rf "$prefix"
  if [ "${1:-}" = --autotools ]; then
    shift
    (cd "$src" && ./autogen.sh -s >&2 &&
      ./configure --host="$HOST" CC="$HOST-gcc-posix" --prefix="$prefix" "$@" >&2 &&
      make -j "$(nproc)" >&2 && make install >&2) || return 1
  else
    cmake -S "$src" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2 || return 1
    cmake --build "$work/build" >&2 || return 1
    cmake --install "$work/build" >&2 || return 1
  fi
  touch "$prefix/.built"
  rm -rf "$work"
  echo "$prefix"
}

HERE=$(cd "$(dirname "$0")" && pwd)
TOOLCHAIN="$HERE/../cmake/mingw-i686.cmake"

# libjpeg-turbo with its SIMD decoders (assembled by nasm; chosen at run time by what the
# processor offers, with the same pixels as the plain C code).
JPEG_PREFIX=$(build_dep libjpeg-turbo "${LIBJPEG_TURBO_VERSION:-2.1.5}" -simd \
  -DENABLE_SHARED=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm) || exit 1
ZIP_PREFIX=$(build_dep libzip "${LIBZIP_VERSION:-1.7.3}" "" \
  -DBUILD_SHARED_LIBS=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF) || exit 1
SODIUM_PREFIX=$(build_dep libsodium "${LIBSODIUM_VERSION:-1.0.18}" "" --autotools \
  --disable-shared --enable-static) || exit 1

cat > "$CACHE/deps.cmake" <<CMAKE
# Written by tools/setup-deps.sh
set(VANTO_JPEG_PREFIX "$JPEG_PREFIX" CACHE PATH "libjpeg-turbo built for $HOST" FORCE)
set(VANTO_ZIP_PREFIX "$ZIP_PREFIX" CACHE PATH "libzip built for $HOST" FORCE)
set(VANTO_SODIUM_PREFIX "$SODIUM_PREFIX" CACHE PATH "libsodium built for $HOST" FORCE)
CMAKE
echo "setup-deps: ready ($CACHE/deps.cmake)"

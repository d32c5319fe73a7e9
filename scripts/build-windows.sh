#!/usr/bin/env bash
# `make windows`: Sonavist for 64-bit Windows, cross-built with mingw-w64. Leaves the programs
# with their DLLs and plugins in build-windows/deploy/ and the installer
# build-windows/Sonavist-VERSION-win64.exe. Qt, SQLite and GoogleTest come from
# scripts/windows-deps.sh, built on the first run only.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${WINDOWS_BUILD:-build-windows}
jobs=${JOBS:-$(nproc)}

deps=$(scripts/windows-deps.sh)
qt=$(sed -n 's/^SONAVIST_QT=//p' <<<"$deps")
libs=$(sed -n 's/^SONAVIST_WINDOWS_DEPS=//p' <<<"$deps")

# -O2: at -O3 mingw's GCC 12 warns falsely about bounds inside the standard library.
cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSONAVIST_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DSONAVIST_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/MingwToolchain.cmake" \
  -DSONAVIST_WINDOWS_DEPS="$libs" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/$dir/wine-run.sh" >/dev/null
cmake --build "$dir" -j "$jobs"
rm -rf "$dir/deploy"
cmake --install "$dir" --prefix "$dir/deploy" --strip >/dev/null
(cd "$dir" && cpack -G NSIS >/dev/null)
ls "$dir"/Sonavist-*-win64.exe

#!/usr/bin/env bash
# The Windows stage of `make test`, the tier that needs no Qt: cross-builds the core, the library,
# sonavist-cli, their tests and WinMM's contract with its loopback winmm.dll with mingw-w64
# (SQLite and GoogleTest from scripts/windows-deps.sh, built on the first run only), runs the
# tests under Wine and compares the command line's output with the Linux build's. Every wait on
# Wine is bounded; nothing reads standard input or needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${WINDOWS_BUILD:-build-windows-core}
linux=${LINUX_BUILD:-build}
jobs=$(nproc)

wine64=$(command -v wine64 || command -v /usr/lib/wine/wine64 || true)
if [ -z "$wine64" ] || ! timeout 60 "$wine64" --version >/dev/null 2>&1; then
  echo "== $dir: skipped, Wine cannot run 64-bit programs on this machine"
  exit 0
fi
echo "== $dir (Windows without Qt, under Wine)"
echo "== Windows window tests, deploy and installer: not run; they need Qt built for mingw" \
  "(make windows), which has not yet been seen to pass end to end here"

libs=$(scripts/windows-deps.sh deps | sed -n 's/^SONAVIST_WINDOWS_DEPS=//p')
cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSONAVIST_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DSONAVIST_BENCH=OFF -DSONAVIST_UI=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MingwToolchain.cmake" -DSONAVIST_WINDOWS_DEPS="$libs" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/$dir/wine-run.sh" >/dev/null
cmake --build "$dir" -j "$jobs"

# The prefix is made once, without dialogs; its server is stopped on the way out, whatever
# happens.
export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all
trap 'timeout 60 wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  timeout 600 env WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot --init \
    </dev/null >/dev/null 2>&1
fi
timeout 300 wineserver -w

(cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)

[ -x "$linux/sonavist-cli" ] || cmake --build "$linux" --target sonavist-cli >/dev/null
scripts/compare-windows-output.sh "$linux/sonavist-cli" "$PWD/$dir/wine-run.sh" \
  "$dir/sonavist-cli.exe" "$dir/compare"

#!/usr/bin/env bash
# The Windows stage of `make test`: builds the Windows programs and tests (make windows), runs
# the tests under Wine, compares the command line's output with the Linux build's, then installs
# the installer silently into the build's Wine prefix and runs what it installed. Every wait on
# Wine is bounded; nothing reads standard input or needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${WINDOWS_BUILD:-build-windows}
linux=${LINUX_BUILD:-build}
jobs=$(nproc)

wine64=$(command -v wine64 || command -v /usr/lib/wine/wine64 || true)
if [ -z "$wine64" ] || ! timeout 60 "$wine64" --version >/dev/null 2>&1; then
  echo "== $dir: skipped, Wine cannot run 64-bit programs on this machine"
  exit 0
fi
echo "== $dir"
scripts/build-windows.sh >/dev/null
wine=$PWD/$dir/wine-run.sh
prefix=$PWD/$dir/wine
export WINEPREFIX=$prefix WINEDEBUG=-all

# The prefix is made once, without dialogs; its server is stopped on the way out, whatever
# happens.
trap 'timeout 60 wineserver -k >/dev/null 2>&1 || true' EXIT
# Qt's offscreen platform draws text with the fonts of a folder; Wine hands a program no QT_*
# variable of its own environment, only those of the prefix's registry.
if [ ! -e "$prefix/system.reg" ]; then
  timeout 600 env WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot --init \
    </dev/null >/dev/null 2>&1
  timeout 120 "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ \
    /d 'Z:\usr\share\fonts\truetype\dejavu' /f </dev/null >/dev/null
fi
timeout 300 wineserver -w

(cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)

[ -x "$linux/sonavist-cli" ] || cmake --build "$linux" --target sonavist-cli >/dev/null
scripts/compare-windows-output.sh "$linux/sonavist-cli" "$wine" "$dir/deploy/sonavist-cli.exe" \
  "$dir/compare"

# The installer, as a user would run it silently, then what it installed.
installer=$(ls "$dir"/Sonavist-*-win64.exe)
installed="C:\\Program Files\\Sonavist"
timeout 300 "$wine" "$installer" /S </dev/null
timeout 300 wineserver -w
version=$(timeout 120 "$wine" "$installed\\sonavist-cli.exe" --version </dev/null)
[ "$version" = "sonavist-cli $(sed -n 's/^project(Sonavist VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)" ] ||
  { echo "installed sonavist-cli --version said: $version"; exit 1; }
timeout 120 "$wine" "$installed\\sonavist-cli.exe" list "$installed\\banks\\Demo1.s1v" </dev/null |
  cmp - tests/fixtures/cli/list-Demo1.txt
echo "installer: installed, sonavist-cli --version and list of an installed demo bank ran"

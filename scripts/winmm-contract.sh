#!/usr/bin/env bash
# The driver contract against WinMM under Wine, without the rest of the Windows build: cross-builds
# the contract and WinMM driver tests and the loopback winmm.dll with mingw-w64 (SQLite and
# GoogleTest from scripts/windows-deps.sh, no Qt), then runs them with the loopback loaded in place
# of Wine's winmm.dll. make test's Windows stage runs the same tests (ctest -L winmm).
# Usage: scripts/winmm-contract.sh [BUILD_DIR]   (default build-winmm)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-winmm}
libs=$(scripts/windows-deps.sh deps | sed -n 's/^SONAVIST_WINDOWS_DEPS=//p')
cmake -S . -B "$dir" -G Ninja -Wno-dev -DSONAVIST_WERROR=ON -DSONAVIST_UI=OFF -DSONAVIST_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MingwToolchain.cmake" -DSONAVIST_WINDOWS_DEPS="$libs" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/$dir/wine-run.sh" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target contract_winmm_tests winmm_driver_tests
ctest --test-dir "$dir" --output-on-failure -L winmm

#!/usr/bin/env bash
# The driver contract against WinMM under Wine: cross-builds the MIDI layer, the contract and
# WinMM driver tests and the loopback winmm.dll with mingw-w64, then runs the tests with the
# loopback loaded in place of Wine's winmm.dll.
# Usage: scripts/winmm-contract.sh [BUILD_DIR]   (default build-winmm)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-winmm}
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwToolchain.cmake \
    -DSONAVIST_UI=OFF -DSONAVIST_BENCH=OFF -DSONAVIST_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target contract_winmm_tests winmm_driver_tests
ctest --test-dir "$dir" --output-on-failure -L winmm

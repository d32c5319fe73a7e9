#!/usr/bin/env bash
# Checks the format of the tree, then builds and runs every test: the plain build and its Debian
# package, then the address and undefined-behaviour sanitizer build (clang, which also builds the
# fuzzers, then fuzzes for a minute), then the thread sanitizer build for the threaded tests, then
# the Windows build without Qt under Wine (scripts/test-windows.sh). The builds treat warnings
# as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# build_and_test DIR TARGET CTEST_ARGS [CMAKE_ARGS...]
build_and_test() {
    local dir=$1 target=$2 ctest_args=$3
    shift 3
    echo "== $dir"
    cmake -S . -B "$dir" -G Ninja -DSONAVIST_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" --target "$target"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" $ctest_args)
}

# The sanitizer builds are light on optimisation and debug detail: they compile much faster, and
# line tables are all the sanitizers' reports need.
sanitized=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DSONAVIST_BENCH=OFF)

scripts/check-format.sh
build_and_test build all ""
# The package is made from the plain build, which is already up to date.
scripts/package-check.sh build
# clang compiles the sanitized tests in two thirds of gcc's time, and the fuzzers need it anyway.
build_and_test build-asan all "" "${sanitized[@]}" -DCMAKE_CXX_COMPILER=clang++ \
    -DSONAVIST_SANITIZE=address,undefined -DSONAVIST_FUZZ=ON
FUZZ_BUILD=build-asan scripts/fuzz.sh
build_and_test build-tsan threads_tests "-L threads" "${sanitized[@]}" -DSONAVIST_SANITIZE=thread -DSONAVIST_UI=OFF
scripts/test-windows.sh

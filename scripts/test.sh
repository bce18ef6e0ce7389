#!/usr/bin/env bash
# Installs the dependencies, builds everything (tests and benchmarks on, warnings as errors) and runs
# every test.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/,
#                                then each libFuzzer target briefly (clang, in build-fuzz/; scripts/fuzz runs them long)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  # Line tables are all a sanitizer's stack trace needs, and cost far less to build than full
  # debug information. Unoptimised: -O1 made the instrumented game's build take twice as long
  # and saved far less than that in the tests' run.
  flags=(-DWRESTLE_SANITIZE=ON -DWRESTLE_TESTS=ON -DWRESTLE_BENCH=OFF -DWRESTLE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
         -DCMAKE_CXX_FLAGS_DEBUG=-g1)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  flags=(-DWRESTLE_TESTS=ON -DWRESTLE_BENCH=ON -DWRESTLE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}"
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
if [ "${1:-}" = "--sanitize" ]; then
  # Only the fuzz targets and what they link; line tables only, as above.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWRESTLE_FUZZ=ON -DWRESTLE_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
fi

#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan in build-test/
# and runs every test offscreen; the window and table tests run a second time on
# a private X server (CTest label "xcb", cmake/run-on-xvfb.sh). Then the tests of
# what the shipped build's own allocator changes (the memory a large table gives
# back, and the descriptors a save leaves) run again in the Release build of
# scripts/run.sh (build/), which links jemalloc.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKURVIX_SANITIZE=ON -DKURVIX_WERROR=ON
cmake --build build-test
# The xcb runs set their own platform and display.
export QT_QPA_PLATFORM=offscreen
# Qt keeps some allocations for the life of the process; leak reports would be noise.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j"$(nproc)"

# The sanitizers bring an allocator of their own: the shipped build's runs here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
shipped='test_table_files|test_table_growing|test_file_saves'
cmake --build build --target ${shipped//|/ }
ctest --test-dir build --output-on-failure -R "^(${shipped})\$"

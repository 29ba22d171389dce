#!/usr/bin/env bash
# Builds Release in build-bench/ and runs every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKURVIX_BUILD_TESTS=OFF
cmake --build build-bench
export QT_QPA_PLATFORM=offscreen
for b in build-bench/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ "$(basename "$b")" = bench_widget_grid ]; then
    # The self-growing grid answers the scroll-bar and resize events of a real display.
    cmake/run-on-xvfb.sh "$b"
  else
    "$b" "$@"
  fi
done

#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
for prog in build/bin/kurvix build/bin/TestUsingSheetGrid build/bin/fitcore_selftest; do
  if [ -x "$prog" ]; then exec "$prog" "$@"; fi
done
echo "Nothing to start yet." >&2
exit 1

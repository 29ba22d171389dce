#!/usr/bin/env bash
# Builds the fuzz programs by hand with clang, libFuzzer, ASan and UBSan:
#   tests/fuzz/build.sh [output folder, default /tmp/kurvix-fuzz]
# Needs clang, libclang-rt-14-dev and llvm (not part of the normal build).
# JOBS (default: the number of processors) caps the compilers running at once.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
HERE="$SRC/tests/fuzz"
OUT=${1:-/tmp/kurvix-fuzz}
JOBS=${JOBS:-$(nproc)}
# Objects of files that no longer exist would be linked in by the globs below.
rm -rf "$OUT/obj" "$OUT/obj-xls" "$OUT/obj-files"
mkdir -p "$OUT/obj"
# Runs a compile in the background once fewer than JOBS are running.
limited() {
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || exit 1; done
  "$@" &
}
# Waits for every background compile; fails when any of them failed.
wait_all() {
  local pid
  for pid in $(jobs -p); do wait "$pid" || exit 1; done
}
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
CXXFLAGS="-std=c++20 -O1 -g -fPIC -I$SRC $(pkg-config --cflags libpcre2-8 Qt6Widgets) $SAN"
LIBS="$(pkg-config --libs libpcre2-8) -llapack -lminpack -lgfortran"
LIBS="$LIBS $(pkg-config --libs sleef)"
# The element-wise kernels of each vector width are compiled for their own instruction set.
isa_flags() {
  case "$1" in
    */vecmath_avx2.cpp) echo "-mavx2 -mfma -ffp-contract=off" ;;
    */vecmath_avx512.cpp) echo "-mavx512f -mavx2 -mfma -ffp-contract=off" ;;
  esac
}
for f in "$SRC"/fitcore/*.cpp "$SRC"/sheetgriditem/*.cpp; do
  limited clang++ $CXXFLAGS $(isa_flags "$f") -fsanitize=fuzzer-no-link -c "$f" \
    -o "$OUT/obj/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
done
wait_all
for h in expression evaluator nonlinearfit polyfit; do
  clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_$h.cpp" "$OUT"/obj/fitcore_*.o $LIBS -o "$OUT/fuzz_$h"
done
for h in numparse cellitem; do
  clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_$h.cpp" "$OUT"/obj/*.o $LIBS $(pkg-config --libs Qt6Widgets) \
    -o "$OUT/fuzz_$h"
done
# The number search of the column paste-replace (Qt Core only).
clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_numberextract.cpp" "$SRC/sheetgrid/numberextract.cpp" \
  "$OUT"/obj/sheetgriditem_numparse.o $(pkg-config --libs Qt6Core) -o "$OUT/fuzz_numberextract"
echo "built in $OUT"
# The .xls reader: the codec files of sheetgrid, with libgsf for the container.
mkdir -p "$OUT/obj-xls"
for f in "$SRC"/sheetgrid/xls[!x]*.cpp "$SRC/sheetgrid/tablesizecheck.cpp" "$SRC/sheetgrid/utf16text.cpp"; do  # not the xlsx* files
  limited clang++ $CXXFLAGS $(pkg-config --cflags libgsf-1) -fsanitize=fuzzer-no-link -c "$f" \
    -o "$OUT/obj-xls/$(basename "$f" .cpp).o"
done
wait_all
clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_xlsreader.cpp" "$OUT"/obj-xls/*.o "$OUT"/obj/*.o $LIBS \
  $(pkg-config --libs Qt6Widgets libgsf-1) -o "$OUT/fuzz_xlsreader"
echo "built fuzz_xlsreader in $OUT"
# The CSV and .xlsx readers: their codec files of sheetgrid (over the cell item's labels and
# number rule), with minizip for the zip package.
mkdir -p "$OUT/obj-files"
for f in csvcodec tablesizecheck utf16text utf8text xlsxblocks xlsxescapes xlsxpackage xlsxreader xlsxvalues xmltokenguard; do
  limited clang++ $CXXFLAGS $(pkg-config --cflags minizip) -fsanitize=fuzzer-no-link -c "$SRC/sheetgrid/$f.cpp" \
    -o "$OUT/obj-files/$f.o"
done
wait_all
for h in csv xlsx; do
  clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_$h.cpp" "$OUT"/obj-files/*.o "$OUT"/obj/*.o $LIBS \
    $(pkg-config --libs Qt6Widgets minizip) -o "$OUT/fuzz_$h"
done
echo "built fuzz_csv and fuzz_xlsx in $OUT"
# The clipboard text of table cells: one plain file of sheetgrid.
clang++ $CXXFLAGS -fsanitize=fuzzer "$HERE/fuzz_clipboard.cpp" "$SRC/sheetgrid/clipboardtext.cpp" \
  $(pkg-config --libs Qt6Core) -o "$OUT/fuzz_clipboard"
echo "built fuzz_clipboard in $OUT"

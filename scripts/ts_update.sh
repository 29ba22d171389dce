#!/usr/bin/env bash
# Refreshes both translation catalogues from the sources: lupdate reads every
# source folder (C++ files and .ui forms) and merges what it finds into
# translations/Kurvix_zh_CN.ts and translations/Kurvix_en.ts.
#
# - Existing translations are kept. A text that no longer occurs in the sources
#   is only marked vanished (kept in the file, left out of the .qm); nothing is
#   dropped, and it comes back with its translation if the text returns.
# - All source folders are always read together: reading only some of them
#   would mark every other folder's texts vanished.
# - The guessing heuristics that could put an old, wrong translation on a
#   changed text ("similar text", "number") are off; a new or changed text
#   starts untranslated and shows its source text until it is filled in.
# - No source locations are written, so catalogue diffs show only text changes.
# - The source texts are Chinese, so every text of Kurvix_zh_CN.ts is filled with
#   itself; only Kurvix_en.ts needs real translations.
#
# The catalogues are shared by every folder: run this (and scripts/ts_fill.py)
# under the shared lock, e.g.
#   flock /tmp/kurvix-shared.lock scripts/ts_update.sh
# It prints the English texts still missing as .tsv lines; complete them (for
# example in translations/<folder>_en.tsv), fill them in with
#   flock /tmp/kurvix-shared.lock scripts/ts_fill.py translations/Kurvix_en.ts translations/<folder>_en.tsv
# and commit both .ts files.
set -euo pipefail
cd "$(dirname "$0")/.."

LUPDATE=${LUPDATE:-}
if [ -z "$LUPDATE" ]; then
  if [ -x /usr/lib/qt6/bin/lupdate ]; then
    LUPDATE=/usr/lib/qt6/bin/lupdate
  else
    LUPDATE=$(command -v lupdate6 || command -v lupdate)
  fi
fi

# Every deliverable folder that can hold user-visible texts.
FOLDERS=()
for d in fitcore sheetgriditem sheetgrid mainpanel widget application; do
  if [ -d "$d" ]; then FOLDERS+=("$d"); fi
done

common=(-recursive -extensions cpp,h,ui -I . -locations none -no-ui-lines
        -disable-heuristic similartext -disable-heuristic number
        -source-language zh_CN -silent)

"$LUPDATE" "${common[@]}" "${FOLDERS[@]}" -target-language zh_CN -ts translations/Kurvix_zh_CN.ts
"$LUPDATE" "${common[@]}" "${FOLDERS[@]}" -target-language en -ts translations/Kurvix_en.ts

# The source texts are Chinese: the Chinese catalogue translates each to itself.
python3 scripts/ts_fill.py --identity translations/Kurvix_zh_CN.ts
# Report what is still untranslated in the English catalogue.
python3 scripts/ts_fill.py --report translations/Kurvix_en.ts

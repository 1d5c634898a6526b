#!/usr/bin/env bash
# Brings the .ts files up to date with the texts in the sources: new texts
# are added (unfinished until someone translates them), texts gone from the
# sources are dropped, translations already made are kept.
# Usage: scripts/update-translations.sh [TS_DIR]   (default: translations/)
# LUPDATE names Qt 6's lupdate when it is not in /usr/lib/qt6/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ts_dir=$(realpath "${1:-$root/translations}")
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
cd "$root"
# Only the Qt code has tr(); the core's words reach the screen through
# GameTexts, which the front end implements with tr(). The formats' names
# and words are the catalog's, marked with BUZZ_FORMAT_WORD
# (engine/FormatWords.h), which is read as QT_TRANSLATE_NOOP.
for lang in ru en; do
  "$lupdate" -silent -no-obsolete -locations none -extensions cpp,h \
    -tr-function-alias QT_TRANSLATE_NOOP+=BUZZ_FORMAT_WORD \
    -source-language ru_RU -target-language "$lang" \
    src/ui src/net src/pack src/core/engine/EngineFactory.cpp -ts "$ts_dir/buzzpanel_${lang}.ts"
done

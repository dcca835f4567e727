#!/usr/bin/env bash
# Pictures the main window on each page at several DPI settings: build/screenshots/<dpi>/*.png.
# Each DPI has its own Wine prefix with that LogPixels setting, made once. Then the window started
# at one DPI and moved to a monitor of another: build/screenshots/<from>-to-<to>/*.png, to be
# looked at beside the pictures of the window started at <to>.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
EXE="$ROOT/build/x86_64/tests/lumendock_screenshots.exe"
OUT="$ROOT/build/screenshots"
DPIS="${LUMENDOCK_SCREENSHOT_DPIS:-96 120 144 192}"
MOVES="${LUMENDOCK_SCREENSHOT_MOVES:-96:144}"

# shoot <prefix dpi> <folder> [<dpi moved to>]
shoot() {
    local dpi="$1" dir="$2"
    mkdir -p "$dir"
    rm -f "$dir"/*.bmp "$dir"/*.png
    WINEPREFIX_LUMENDOCK="$ROOT/build/wineprefix-dpi$dpi" LUMENDOCK_DPI="$dpi" \
        "$ROOT/tools/with-display.sh" bash -c '
        set -e
        if [ ! -f "$WINEPREFIX/.lumendock-dpi" ]; then
            wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$LUMENDOCK_DPI" /f >/dev/null 2>&1
            wine reg add "HKCC\\Software\\Fonts" /v LogPixels /t REG_DWORD /d "$LUMENDOCK_DPI" /f >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.lumendock-dpi"
        fi
        wine "$0" "$(winepath -w "$1")" ${2:+"$2"}
    ' "$EXE" "$dir" "${3:-}"
    for bmp in "$dir"/*.bmp; do
        # Without the date chunks, so that the same picture gives the same file.
        convert "$bmp" -define png:exclude-chunk=date,time "${bmp%.bmp}.png"
        rm -f "$bmp"
    done
}

for dpi in $DPIS; do
    shoot "$dpi" "$OUT/$dpi"
done
for move in $MOVES; do
    shoot "${move%%:*}" "$OUT/${move%%:*}-to-${move##*:}" "${move##*:}"
done
ls "$OUT"/*/*.png

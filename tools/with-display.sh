#!/usr/bin/env bash
# Runs a command with an X display: the caller's $DISPLAY when set, otherwise a private Xvfb on a
# free display number that is stopped again when the command ends. Also keeps one wineserver
# alive for the whole command (starting Wine is much faster then) and stops it and Wine's
# services at the end, so nothing is left running.
set -uo pipefail
LUMENDOCK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$LUMENDOCK_ROOT/tools/wine-env.sh"

xvfb_pid=""
cleanup() {
    wineserver -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${LUMENDOCK_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            export DISPLAY=":$n"
            break
        fi
        xvfb_pid=""
    done
    if [ -z "${DISPLAY:-}" ]; then
        echo "with-display: could not start Xvfb" >&2
        exit 1
    fi
fi

wine_prefix_ready
wine_services_up
"$@"

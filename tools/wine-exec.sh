#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's prefix. CTest uses it as the emulator for
# the test programs. Without a display it goes through with-display.sh, so a single test program
# can also be run by hand.
set -uo pipefail
LUMENDOCK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$LUMENDOCK_ROOT/tools/wine-env.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec "$LUMENDOCK_ROOT/tools/with-display.sh" "$0" "$@"
fi
wine_prefix_ready
wine_services_up
exec wine "$@"

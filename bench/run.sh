#!/usr/bin/env bash
# The benchmark (`make bench`): the machine; table 1, whole launches (launch_bench: a new process
# each, to window visible and to painted and idle); table 2, the in-process figures (start-ups,
# call counts, working set, size); table 3, what one window of each kind the start-up makes costs
# here (window_costs). Runs under Wine in the benchmark's own prefix
# (<x86_64 build>/bench/wineprefix; WINEPREFIX_LUMENDOCK picks another), whose HKCU the launches
# change, on a private virtual display when DISPLAY is unset. The figures are also kept in
# <x86_64 build>/bench/last-run.txt.
#
#   bench/run.sh [x86_64 build dir] [i686 build dir]     (default build/x86_64 and build/i686)
#   LUMENDOCK_LAUNCH_RUNS=15                               rounds of launches, the order turning
#                                                          each round (at least 8, rounded up to
#                                                          a multiple of the number of kinds)
#   LUMENDOCK_BENCH_OTHER=/path/to/Lumendock.exe           another build, in the same rounds
#   LUMENDOCK_BENCH_RUNS=41                                in-process runs per kind after warm-up
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
X64="$(realpath -m "${1:-$ROOT/build/x86_64}")"
I686="$(realpath -m "${2:-$ROOT/build/i686}")"
RUNS="${LUMENDOCK_BENCH_RUNS:-41}"
BENCH="$X64/bench/lumendock_bench.exe"
RELEASE="$I686/Lumendock.exe"
LAUNCH="$X64/bench/launch_bench.exe"
REFERENCE="$X64/bench/reference_window.exe"
WINDOW_COSTS="$X64/bench/window_costs.exe"
PROGRAM="$X64/Lumendock.exe"
LIMIT=1048576
export WINEPREFIX_LUMENDOCK="${WINEPREFIX_LUMENDOCK:-$X64/bench/wineprefix}"

# One display and one wineserver for all the runs below.
if [ -z "${DISPLAY:-}" ]; then
    exec "$ROOT/tools/with-display.sh" "$0" "$X64" "$I686"
fi

for file in "$BENCH" "$RELEASE" "$LAUNCH" "$REFERENCE" "$PROGRAM" "$WINDOW_COSTS"; do
    [ -f "$file" ] || { echo "bench: $file is missing (make bench builds it)" >&2; exit 1; }
done

wine_run() {
    # Wine ends its console lines with CR LF.
    "$ROOT/tools/wine-exec.sh" "$BENCH" "$@" | tr -d '\r'
}

report="$X64/bench/last-run.txt"
{
    echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores," \
        "$(wine --version), $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "== table 1: whole launches =="
    launch_args=("$(winepath -w "$PROGRAM")" "$(winepath -w "$REFERENCE")")
    if [ -n "${LUMENDOCK_BENCH_OTHER:-}" ]; then
        launch_args+=("$(winepath -w "$LUMENDOCK_BENCH_OTHER")")
    fi
    "$ROOT/tools/wine-exec.sh" "$LAUNCH" "${launch_args[@]}" | tr -d '\r'
    echo "load average after the launches: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "== table 2: in-process start-ups, calls, working set, size =="
    wine_run times "$RUNS"
    all="$(wine_run peak all)"
    none="$(wine_run peak none)"
    bytes() { sed -n 's/.*: \([0-9]*\) bytes.*/\1/p' <<<"$1"; }
    echo "(c) peak working set of a process that started the window once (all places set):" \
        "$(bytes "$all") bytes; the same process without the window: $(bytes "$none") bytes;" \
        "$(sed -n 's/.*(start-up \(.*\) ms.*/that start-up took \1 ms/p' <<<"$all")"

    stripped="$(mktemp)"
    trap 'rm -f "$stripped"' EXIT
    i686-w64-mingw32-strip -o "$stripped" "$RELEASE"
    size="$(stat -c %s "$stripped")"
    if [ "$size" -le "$LIMIT" ]; then verdict="holds"; else verdict="EXCEEDED"; fi
    echo "(d) stripped 32-bit release ($RELEASE): $size bytes; limit $LIMIT bytes (1 MiB): $verdict"
    echo "== table 3: what one window costs here =="
    "$ROOT/tools/wine-exec.sh" "$WINDOW_COSTS" | tr -d '\r'
} | tee "$report"

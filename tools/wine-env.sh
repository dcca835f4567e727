# Sourced by the Wine scripts: the project's own prefix, never ~/.wine.
# Callers set LUMENDOCK_ROOT to the repository's top folder first.
export WINEPREFIX="${WINEPREFIX_LUMENDOCK:-$LUMENDOCK_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Never let Wine offer to download its .NET or HTML runtimes: the prompt would hang a test run.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A 64-bit prefix: these machines cannot execute 32-bit code.
export WINEARCH=win64

# Creates the prefix once. A lock keeps parallel test programs from racing to create it.
wine_prefix_ready() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.lumendock-prefix-v2" ]; then
            rm -rf "$WINEPREFIX"
            wineboot -i >/dev/null 2>&1 || true
            # A crashing test must end with a backtrace on the console, not wait for someone to
            # close Wine's crash dialog.
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            # Wine draws the window frames itself. Left to a window manager, which the virtual
            # display does not have, every visible window would take two seconds to destroy while
            # Wine waits for an answer that never comes.
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.lumendock-prefix-v2"
        fi
    ) 9>"$WINEPREFIX.lock"
}

# Starts the wineserver and Wine's background services (services.exe, winedevice.exe ...) with
# their output going nowhere. Started from inside a test instead, they would inherit the test's
# output pipe and keep ctest waiting for it to close long after the test has ended.
wine_services_up() {
    wineserver -p60 >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing,
# so that a second run costs nothing.
set -euo pipefail

packages=(
    make cmake googletest
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine64 xvfb x11-utils imagemagick zip
    # Samba's reader of Group Policy's Registry.pol, the peer of the policy file export
    python3-samba
)

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# wine32 is never wanted: these machines cannot run i386 code, and with it /usr/bin/wine would
# pick the 32-bit loader.
apt-get install -y -qq "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Packs the release archive build/dist/Lumendock-<version>.zip: the 32-bit and 64-bit programs
# (stripped), the README and the example settings file. Run through `make dist`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/i686/CMakeCache.txt)"
[ -n "$version" ] || { echo "no project version in build/i686/CMakeCache.txt" >&2; exit 1; }

name="Lumendock-$version"
stage="build/dist/stage/$name"
rm -rf build/dist/stage "build/dist/$name.zip"
mkdir -p "$stage/x64"
i686-w64-mingw32-strip -o "$stage/Lumendock.exe" build/i686/Lumendock.exe
x86_64-w64-mingw32-strip -o "$stage/x64/Lumendock.exe" build/x86_64/Lumendock.exe
cp README.md "$stage/README.md"
cp app/example-places.reg "$stage/example-places.reg"
# Fixed times and no extra attributes: the same inputs give the same archive.
find "$stage" -exec touch -d "2000-01-01 00:00:00" {} +
(cd build/dist/stage && zip -q -X -r "../$name.zip" "$name")
rm -rf build/dist/stage
echo "build/dist/$name.zip"
unzip -l "build/dist/$name.zip"

# The two set-up commands: `make run` and `make test`. Both install what is missing first.
.PHONY: all deps build build-x86_64 build-i686 test faults run screenshot artwork bench dist clean

JOBS ?= $(shell nproc)
ROOT := $(CURDIR)

all: build

deps:
	@tools/install-deps.sh

build/x86_64/CMakeCache.txt: | deps
	cmake -S . -B build/x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DLUMENDOCK_TESTS=ON

# The 32-bit build is the release; these machines cannot run it, so it is only built.
build/i686/CMakeCache.txt: | deps
	cmake -S . -B build/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DLUMENDOCK_TESTS=OFF

build-x86_64: deps build/x86_64/CMakeCache.txt
	cmake --build build/x86_64 -j $(JOBS)

build-i686: deps build/i686/CMakeCache.txt
	cmake --build build/i686 -j $(JOBS)

build: build-x86_64 build-i686

test: build
	tools/with-display.sh ctest --test-dir build/x86_64 --output-on-failure --verbose -j $(JOBS) $(CTEST_ARGS)

# Every registry, security, file and shell call of each fault scenario failed with every error in
# turn (`make test` runs a slice: each call once, the errors taken in turn).
faults: build-x86_64
	LUMENDOCK_FAULTS=all tools/with-display.sh tools/wine-exec.sh \
	    build/x86_64/tests/fault_replay_tests.exe --gtest_brief=1

run: build-x86_64
	tools/wine-exec.sh build/x86_64/Lumendock.exe

# PNGs of the window on each page at 96, 120, 144 and 192 DPI, in build/screenshots/.
screenshot: build-x86_64
	tools/screenshot.sh

# The benchmark: whole launches against a reference bare window and regedit, then the in-process
# start-up figures, registry and shell calls, peak working set, size of the stripped release.
# Never part of `make test`.
bench: build
	bench/run.sh build/x86_64 build/i686

# Re-renders the pictures in app/art from their sources (only needed after editing them).
artwork:
	tools/render-art.sh

# The release archive build/dist/Lumendock-<version>.zip: both programs, the README, an example
# settings file.
dist: build
	tools/dist.sh

clean:
	rm -rf build
